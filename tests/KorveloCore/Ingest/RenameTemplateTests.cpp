/*
 * Checks how RenameTemplate turns a pattern into one clean file name. The pattern is split into
 * literals and tokens; render fills the tokens from the source file, the counter, the job and the
 * IPTC values, asks the installed name expansion about those it does not know itself, and cleans
 * the result. A result that comes out empty falls back to the original name without its extension.
 * The keep-spaces choice lives in the shared Defaults store, so a test that changes it has to
 * remove it again.
 */
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"

#include "tests/KorveloCore/Ingest/FakeNameExpansion.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

using Literal = RenameTemplate::Literal;
using Token = RenameTemplate::Token;

// Captured at 00:30:05 UTC on 1 May 2024: 02:30:05 in Berlin.
SourceFile sourceToRename(const QString &name = QStringLiteral("DSC_0001.ARW"))
{
    const QDateTime captured(QDate(2024, 5, 1), QTime(0, 30, 5), Qt::UTC);
    // The space in the camera and the colon in the serial make cleaning visible:
    // "{camera}_{serial}" renders as ILCE-7M4-II_04-51-22.
    return SourceFile{.url = QStringLiteral("/media/card/DCIM/100MSDCF/") + name,
                      .size = 25000000,
                      .modified = captured,
                      .captureDate = captured,
                      .camera = QStringLiteral("ILCE-7M4 II"),
                      .serial = QStringLiteral("04:51 22")};
}

QString render(const char *text, int seq = 7, const QString &job = QStringLiteral(" Spring Gala / Hall B "),
               const SourceFile &source = sourceToRename())
{
    // "A0042" feeds {seqn}. The empty optional after it is the ingest sequence, so {ingestseq}
    // falls back to the counter and prints 0007.
    return RenameTemplate(QString::fromUtf8(text))
        .render(source, seq, job, QStringLiteral("A0042"), std::nullopt,
                {{QStringLiteral("Headline"), QStringLiteral("Vows and Rings")}});
}

} // namespace

TEST(RenameTemplate, Parts)
{
    // A token holds its name in lower case, the format after the first colon that follows the
    // name, and the text as typed, which is needed to write an unknown token back unchanged. Only
    // that first colon splits, so "HH:mm" survives whole. A token ends at the first closing brace,
    // even with another opening brace inside, and without a closing brace the text stays a
    // literal.
    const struct
    {
        const char *text;
        QList<RenameTemplate::Part> parts;
    } rows[] = {
        {"IMG_{seq:3}", {Literal{"IMG_"}, Token{"seq", "3", "seq:3"}}},
        {"{DATE}", {Token{"date", std::nullopt, "DATE"}}},
        {"{date:HH:mm}x", {Token{"date", "HH:mm", "date:HH:mm"}, Literal{"x"}}},
        {"{::Seq:2}", {Token{"seq", "2", "::Seq:2"}}},
        {"{seq:}{}", {Token{"seq", std::nullopt, "seq:"}, Token{"", std::nullopt, ""}}},
        {"{a{b}c", {Token{"a{b", std::nullopt, "a{b"}, Literal{"c"}}},
        {"x{y", {Literal{"x{y"}}},
        {"", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(RenameTemplate(QString::fromUtf8(row.text)).parts(), row.parts);
    }
    EXPECT_TRUE(RenameTemplate(QStringLiteral(" \t ")).isEmpty());
    // {seqn} and {seq} are separate counters, so the shorter name must not match as a prefix of
    // the longer one.
    EXPECT_TRUE(RenameTemplate(QStringLiteral("{SEQN}")).usesSeqn());
    EXPECT_FALSE(RenameTemplate(QStringLiteral("{SEQN}")).usesSeq());
    EXPECT_TRUE(RenameTemplate(QStringLiteral("a{Seq:3}")).usesSeq());
    EXPECT_EQ(RenameTemplate::tokens().size(), 10);
    EXPECT_EQ(RenameTemplate::tokens().first(), "{original}");
    EXPECT_EQ(RenameTemplate::known().size(), 8);
}

TEST(RenameTemplate, RendersTokens)
{
    FakeNameExpansion fake;
    ScopedTimeZone zone("Europe/Berlin");
    // {seq} is four digits wide unless a usable width is given: "abc" keeps four, and -3 is raised
    // to one. {job_} joins words with underscores where {job} uses hyphens, and a slash becomes a
    // hyphen in both. Slashes from a date format or from {path} are replaced too, so a pattern
    // cannot create folders.
    const struct
    {
        const char *text;
        int seq;
        const char *name;
    } rows[] = {
        {"   ", 7, "DSC_0001"},
        {"{DATE}", 7, "20240501"},
        {"{date:yyyy/MM/dd}", 7, "2024-05-01"},
        {"{time}", 7, "023005"},
        {"{date:EEE d MMM}", 7, "Wed-1-May"},
        {"IMG_{seq:3}", 7, "IMG_007"},
        {"{seq}", 7, "0007"},
        {"{seq:abc}", 12, "0012"},
        {"{seq:-3}", 7, "7"},
        {"{job}", 7, "Spring-Gala-Hall-B"},
        {"{job_}", 7, "Spring_Gala_-_Hall_B"},
        {"--{original}--", 7, "DSC_0001"},
        {"{camera}_{serial}", 7, "ILCE-7M4-II_04-51-22"},
        {"{nosuchthing}", 7, "{nosuchthing}"},
        {"{nosuchthing:x}", 7, "{nosuchthing-x}"},
        {"#gb# {seq}", 3, "Gala-Ball-0003"},
        {"{model}-{headline}", 7, "ILCE-7M4-II-Vows-and-Rings"},
        {"{seqn}_{ingestseq}_{filesize}", 7, "A0042_0007_25000000"},
        {"{unknown|fallback}", 7, "fallback"},
        {"..{path}", 7, "media-card-DCIM-100MSDCF-DSC_0001.ARW"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(render(row.text, row.seq), QLatin1String(row.name));
    }
    EXPECT_EQ(render("{job}", 7, QString()), "DSC_0001");
    // The requested width is far beyond an int; the finished name is cut to 255 characters.
    EXPECT_EQ(render("{seq:99999999999}").size(), 255);
    // An ingest sequence that is given is used as it stands, "12" and not "0012", and wins over
    // the counter 7.
    EXPECT_EQ(RenameTemplate(QStringLiteral("{ingestseq}"))
                  .render(sourceToRename(), 7, QString(), std::nullopt, QStringLiteral("12"), {}),
              "12");
}

TEST(RenameTemplate, DateTokensFollowTheZoneAcrossTheChange)
{
    // 27 October 2024: Berlin leaves summer time at 01:00 UTC.
    SourceFile before = sourceToRename();
    before.captureDate = QDateTime(QDate(2024, 10, 27), QTime(0, 59, 59), Qt::UTC);
    SourceFile after = before;
    // One second later the clock in Berlin goes from 02:59:59 back to 02:00:00, so the later shot
    // gets the earlier-sorting name. Names made from local time alone do not keep capture order
    // across this hour.
    after.captureDate = before.captureDate.addSecs(1);
    ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(render("{date}_{time}", 1, {}, before), "20241027_025959");
    EXPECT_EQ(render("{date}_{time}", 1, {}, after), "20241027_020000");
}

TEST(RenameTemplate, KeepsSpacesOnlyInVariablesWhenAsked)
{
    FakeNameExpansion fake;
    // Spaces survive in the literal text and in expanded variables such as {headline}, while {job}
    // and {camera} still get hyphens.
    Defaults::standard().setValue(RenameTemplate::keepSpacesKey(), true);
    EXPECT_EQ(render("{headline} {job} {camera}"), "Vows and Rings Spring-Gala-Hall-B ILCE-7M4-II");
    // Only a real boolean turns the option on; the string "yes" counts as off.
    Defaults::standard().setValue(RenameTemplate::keepSpacesKey(), QStringLiteral("yes"));
    EXPECT_EQ(render("{headline}"), "Vows-and-Rings");
    // The store outlives this test, so a value left behind would change the names that later tests
    // expect.
    Defaults::standard().remove(RenameTemplate::keepSpacesKey());
    Defaults::standard().sync();
    EXPECT_EQ(render("{headline}"), "Vows-and-Rings");
}

TEST(RenameTemplate, UnknownTokens)
{
    // Unknown tokens come back as typed, in pattern order and with repeats. {SEQ} is built in and
    // therefore missing from the list.
    const RenameTemplate pattern(QStringLiteral("{nosuchthing}_{model}_{nosuchthing:x}_{SEQ}_{nosuchthing}"));
    EXPECT_EQ(pattern.unknownTokens(),
              (QStringList{"{nosuchthing}", "{model}", "{nosuchthing:x}", "{nosuchthing}"}));
    // The same pattern object now gives a shorter list, because variables are looked up on each
    // call and not when the pattern is parsed. The double supplies {model}.
    FakeNameExpansion fake;
    EXPECT_EQ(pattern.unknownTokens(), (QStringList{"{nosuchthing}", "{nosuchthing:x}", "{nosuchthing}"}));
    // A value, even an empty one, makes a variable known.
    EXPECT_TRUE(RenameTemplate(QStringLiteral("{headline}")).unknownTokens().isEmpty());
}

TEST(RenameTemplate, CleansNames)
{
    // keepSpaces affects ordinary spaces only: line breaks and control characters become hyphens
    // even when it is on, and a no-break space stays even when it is off. Hyphen runs shrink to
    // one and the ends are trimmed, so the trailing delete character leaves no mark.
    const struct
    {
        const char *name;
        QString text;
        bool keepSpaces;
        QString clean;
    } rows[] = {
        {"separators", QStringLiteral("a/b:c\\d"), false, QStringLiteral("a-b-c-d")},
        {"ends", QStringLiteral(" -.x.- "), false, QStringLiteral("x")},
        {"runs of hyphens", QStringLiteral("a---b -- c"), false, QStringLiteral("a-b-c")},
        {"inner points", QStringLiteral("v1.2_final"), false, QStringLiteral("v1.2_final")},
        {"kept spaces", QStringLiteral(" a  b "), true, QStringLiteral("a  b")},
        {"line breaks", QStringLiteral("a\r\nb\u2028c"), true, QStringLiteral("a-b-c")},
        {"controls", QStringLiteral("a\tb\u0000c\u001Bd\u007F"), true, QStringLiteral("a-b-c-d")},
        {"no-break space stays", QStringLiteral("a\u00A0b"), false, QStringLiteral("a\u00A0b")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RenameTemplate::clean(row.text, row.keepSpaces), row.clean);
    }
}

TEST(RenameTemplate, CardNamesNeverBringControlCharactersIn)
{
    const SourceFile hostile = sourceToRename(QStringLiteral("IMG\t0001\n.CR3"));
    // The tab and the line break both become hyphens, and cleaning the rendered name trims the
    // last one. The two checks below take the fallback to the original name, which replaces the
    // characters but leaves the closing hyphen in place.
    EXPECT_EQ(render("{original}", 1, {}, hostile), "IMG-0001");
    EXPECT_EQ(render("", 1, {}, hostile), "IMG-0001-");
    EXPECT_EQ(render("{job}", 1, {}, hostile), "IMG-0001-");
}
