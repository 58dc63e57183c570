#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include <gtest/gtest.h>

using Provenance::Report;
using Provenance::State;

namespace {

// A store whose active manifest "m" carries `manifest` (JSON members) beside `store`
// members.
QString store(const char *manifest, const char *members = "")
{
    return QStringLiteral(R"({"active_manifest":"m","manifests":{"m":{%1}}%2})")
        .arg(QLatin1String(manifest), QLatin1String(members));
}

} // namespace

TEST(ProvenanceReport, StateIsStoredByItsText)
{
    for (State state : {State::none, State::trusted, State::interim, State::untrusted, State::invalid, State::unreadable})
        EXPECT_EQ(Provenance::fromString(Provenance::toString(state)), state);
    EXPECT_EQ(Provenance::toString(State::interim), QStringLiteral("interim"));
    EXPECT_EQ(Provenance::fromString(u"Trusted"), std::nullopt);
}

TEST(ProvenanceReport, ParseGivesTheVerdict)
{
    const struct
    {
        const char *name;
        QString json;
        State state;
        QStringList problems;
        QString summary;
    } cases[] = {
        {"not JSON", QStringLiteral("{oops"), State::none, {}, QStringLiteral("No Content Credentials")},
        {"an array", QStringLiteral("[1,2]"), State::none, {}, QStringLiteral("No Content Credentials")},
        {"trusted, issuer and common name",
         store(R"("signature_info":{"issuer":"Acme","common_name":"Acme Signing"})", R"(,"validation_state":"Trusted")"),
         State::trusted, {}, QStringLiteral("Content Credentials: signed by Acme (Acme Signing)")},
        {"valid in any case, untrusted signer",
         store(R"("signature_info":{"common_name":"Jo"})",
               R"(,"validation_state":"vAlId","validation_status":[{"code":"signingCredential.untrusted"}])"),
         State::untrusted, {QStringLiteral("signingCredential.untrusted")},
         QStringLiteral("Content Credentials intact, but the signer (Jo) isn't on a trust list")},
        {"invalid, only an unknown signer",
         store("", R"(,"validation_state":"Invalid","validation_status":[{"code":"signingCredential.untrusted"}])"),
         State::untrusted, {QStringLiteral("signingCredential.untrusted")},
         QStringLiteral("Content Credentials intact, but the signer (unknown) isn't on a trust list")},
        {"picture changed after signing",
         store("", R"(,"validation_state":"Invalid","validation_status":[{"code":"signingCredential.untrusted"},)"
                   R"({"code":"assertion.dataHash.mismatch","explanation":"hash differs"}])"),
         State::invalid, {QStringLiteral("signingCredential.untrusted"), QStringLiteral("assertion.dataHash.mismatch: hash differs")},
         QStringLiteral("Content Credentials broken: the picture was changed after it was signed")},
        {"invalid without problems", store("", R"(,"validation_state":"invalid")"), State::invalid, {},
         QStringLiteral("Content Credentials broken: the file changed after it was signed")},
        // What went wrong with an ingredient is listed, but the verdict is the file's own.
        {"an ingredient's picture changed",
         store(R"("ingredients":[{"title":"a.jpg","validation_status":[{"code":"assertion.dataHash.mismatch"}]}])",
               R"(,"validation_state":"TRUSTED")"),
         State::trusted, {QStringLiteral("an earlier step: assertion.dataHash.mismatch")},
         QStringLiteral("Content Credentials: signed by a trusted signer")},
        {"an ingredient's delta",
         store("", R"(,"validation_state":"Trusted","validation_results":{"ingredientDeltas":[{"validationDeltas":)"
                   R"({"failure":[{"code":"claimSignature.mismatch","explanation":"x"}]}}]})"),
         State::trusted, {QStringLiteral("an earlier step: claimSignature.mismatch: x")},
         QStringLiteral("Content Credentials: signed by a trusted signer")},
        {"broken, and an ingredient too",
         store(R"("ingredients":[{"validation_status":[{"code":"claimSignature.mismatch"}]}])",
               R"(,"validation_state":"Invalid","validation_status":[{"code":"assertion.dataHash.mismatch"}])"),
         State::invalid, {QStringLiteral("assertion.dataHash.mismatch"), QStringLiteral("an earlier step: claimSignature.mismatch")},
         QStringLiteral("Content Credentials broken: the picture was changed after it was signed")},
        {"an ingredient's unknown signer is no failure",
         store(R"("ingredients":[{"validation_results":{"activeManifest":{"failure":)"
               R"([{"code":"signingCredential.untrusted.mismatch"}]}}}])",
               R"(,"validation_state":"Trusted")"),
         State::trusted, {}, QStringLiteral("Content Credentials: signed by a trusted signer")},
        {"no validation state, no problems", store(""), State::untrusted, {},
         QStringLiteral("Content Credentials intact, but the signer (unknown) isn't on a trust list")},
        {"no validation state, no manifests", QStringLiteral(R"({"manifests":{}})"), State::none, {},
         QStringLiteral("No Content Credentials")},
        {"a status listed twice",
         store("", R"(,"validation_status":[{"code":"assertion.hashedURI.mismatch"}],)"
                   R"("validation_results":{"activeManifest":{"failure":[{"code":"assertion.hashedURI.mismatch"},{"code":""}]}})"),
         State::invalid, {QStringLiteral("assertion.hashedURI.mismatch")},
         QStringLiteral("Content Credentials broken: part of the record was changed after it was signed")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Report report = Provenance::parse(c.json);
        EXPECT_EQ(report.state, c.state);
        EXPECT_EQ(report.problems, c.problems);
        EXPECT_EQ(report.summary(), c.summary);
        EXPECT_EQ(report.json, c.json);
    }
}

TEST(ProvenanceReport, ParseReadsTheActiveManifest)
{
    const Report report = Provenance::parse(QStringLiteral(R"({"active_manifest":"new","manifests":{
        "old":{"claim_generator":"Old/1.0","signature_info":{"issuer":"Old"}},
        "new":{"claim_generator":"ignored","claim_generator_info":[{"name":"Korvelo","version":"2.1"},{"name":"x"}],
               "signature_info":{"issuer":"Acme","common_name":"Acme","time":"2026-05-01T10:00:00+00:00"},
               "assertions":[
                 {"label":"c2pa.actions.v2","data":{"actions":[
                    {"action":"c2pa.cropped","softwareAgent":{"name":"Editor 3"}},
                    {"action":"c2pa.color_adjustments","softwareAgent":"Tool"},
                    {"action":"my.c2pa.thing"},{"softwareAgent":"no action"},"junk"]}},
                 {"label":"c2pa.actions","data":{"actions":[{"action":"c2pa.resized","softwareAgent":7}]}},
                 {"label":"stds.exif","data":{"exif:Make":"Canon","tiff:Model":"EOS R5"}},
                 {"label":"c2pa.metadata","data":{"exif:Make":7,"exif:Model":"Z 9"}},
                 {"label":"stds.exif","data":{}},
                 {"data":{"actions":[{"action":"unlabelled"}]}}],
               "ingredients":[{"title":"IMG_1.CR3","relationship":"parentOf"},{"relationship":"componentOf"},{}]}}})"));
    EXPECT_EQ(report.state, State::untrusted);
    EXPECT_EQ(report.history, 2);
    EXPECT_EQ(report.signer, QStringLiteral("Acme"));
    EXPECT_EQ(report.signedAt, QStringLiteral("2026-05-01T10:00:00+00:00"));
    EXPECT_EQ(report.generator, QStringLiteral("Korvelo 2.1"));
    EXPECT_EQ(report.actions, (QStringList{QStringLiteral("cropped (Editor 3)"), QStringLiteral("color_adjustments (Tool)"),
                                           QStringLiteral("my.thing"), QStringLiteral("resized")}));
    EXPECT_EQ(report.camera, QStringLiteral("Z 9"));
    EXPECT_EQ(report.ingredients, (QStringList{QStringLiteral("IMG_1.CR3 (parent of)"), QStringLiteral("untitled (component of)"),
                                               QStringLiteral("untitled ()")}));

    EXPECT_EQ(Provenance::parse(store(R"("claim_generator":"Old/1.0","claim_generator_info":[])")).generator,
              QStringLiteral("Old/1.0"));
    EXPECT_EQ(Provenance::parse(store(R"("signature_info":{"common_name":"Jo"})")).signer, QStringLiteral("Jo"));
    EXPECT_EQ(Provenance::parse(QStringLiteral(R"({"active_manifest":"gone","manifests":{"m":{"claim_generator":"x"}}})")).generator,
              QString());
}

TEST(ProvenanceReport, ParseKeepsTheCodesOfTheFileAndOfItsIngredients)
{
    const Report report = Provenance::parse(store(
        R"("ingredients":[{"validation_status":[{"code":"claimSignature.mismatch"}],)"
        R"("validation_results":{"activeManifest":{"failure":[{"code":"signingCredential.untrusted"}]}}}])",
        R"(,"validation_state":"Valid","validation_status":[{"code":"signingCredential.untrusted"}],)"
        R"("validation_results":{"activeManifest":{"success":[{"code":"claimSignature.validated"}],)"
        R"("informational":[{"code":"signingCredential.ocsp.skipped"},{"code":"timeStamp.malformed"}],)"
        R"("failure":[{"code":"signingCredential.untrusted"}]},)"
        R"("ingredientDeltas":[{"validationDeltas":{"failure":[{"code":"assertion.hashedURI.mismatch"}]}}]})"));
    EXPECT_EQ(report.state, State::untrusted);
    EXPECT_EQ(report.failures, QStringList{QStringLiteral("signingCredential.untrusted")});
    EXPECT_EQ(report.informational, (QStringList{QStringLiteral("signingCredential.ocsp.skipped"), QStringLiteral("timeStamp.malformed")}));
    EXPECT_EQ(report.ingredientFailures, QStringList{QStringLiteral("assertion.hashedURI.mismatch")});
    EXPECT_EQ(report.problems, (QStringList{QStringLiteral("signingCredential.untrusted"), QStringLiteral("an earlier step: assertion.hashedURI.mismatch"),
                                            QStringLiteral("an earlier step: claimSignature.mismatch")}));
    EXPECT_EQ(report.history, 1);

    const Report elsewhere = Provenance::parse(QStringLiteral(R"({"manifests":{},"remote_manifest":"https://cr.example/m/1.c2pa"})"));
    EXPECT_EQ(elsewhere.state, State::none);
    EXPECT_EQ(elsewhere.remoteManifest, QStringLiteral("https://cr.example/m/1.c2pa"));
    EXPECT_EQ(elsewhere.summary(),
              QStringLiteral("No Content Credentials in the file: it points to credentials kept at https://cr.example/m/1.c2pa (not fetched)"));
}

TEST(ProvenanceReport, PlainWordsForProblems)
{
    const struct
    {
        const char *problem;
        const char *plain;
    } cases[] = {
        {"assertion.dataHash.mismatch: differs", "the picture was changed after it was signed"},
        {"assertion.bmffHash.mismatch", "the picture was changed after it was signed"},
        {"claimSignature.mismatch", "the signature doesn't match what was signed"},
        {"signingCredential.expired", "the signing certificate had expired"},
        {"signingCredential.revoked", "the signing certificate was revoked"},
        {"assertion.hashedURI.mismatch", "part of the record was changed after it was signed"},
        {"assertion.missing", "part of the record is missing"},
        {"assertion.cbor.invalid: bad bytes: more", "assertion.cbor.invalid"},
        {":: :x", " "},
        {":::", ":::"},
        {"", "the file changed after it was signed"},
        {"an earlier step: claim.missing", "an earlier version's credentials don't check out (part of the record is missing)"},
        {"an earlier step: ", "an earlier version's credentials don't check out (the file changed after it was signed)"},
        {"DATAHASH", "DATAHASH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(Report::plain(QString::fromUtf8(c.problem)), QString::fromUtf8(c.plain));
    }
}

TEST(ProvenanceReport, SummaryOfEachState)
{
    Report interim(State::interim);
    EXPECT_EQ(interim.summary(), QStringLiteral("Content Credentials: signed by a signer, on C2PA's older interim list"));
    interim.signer = QStringLiteral("Jo");
    EXPECT_EQ(interim.summary(), QStringLiteral("Content Credentials: signed by Jo, on C2PA's older interim list"));
    EXPECT_EQ(Report(State::unreadable).summary(), QStringLiteral("Content Credentials can't be read in this file type"));
    Report onlyUntrusted(State::invalid);
    onlyUntrusted.problems = {QStringLiteral("timeStamp.untrusted"), QStringLiteral("signingCredential.untrusted")};
    EXPECT_EQ(onlyUntrusted.summary(), QStringLiteral("Content Credentials broken: timeStamp.untrusted"));
    EXPECT_EQ(Report(State::trusted).history, 0);
}
