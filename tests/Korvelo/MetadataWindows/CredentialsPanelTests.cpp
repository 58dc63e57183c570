/*
 * Checks the Content Credentials panel: a CredentialsModel reads a photo's report in the
 * background, and a CredentialsView built on it draws the state line, the grid of rows, the checks
 * and the copy button. The tests call load(), wait until the model is no longer busy, and then
 * read the view by accessible name. The first tests hand the model or the colour function reports
 * made up for the purpose; the later ones read real files, signed by a test signer, copied from
 * the C2PA samples or damaged on purpose. One of them holds a reading back to see what becomes of
 * a result that arrives too late.
 */
#include "Korvelo/MetadataWindows/Credentials/CredentialsModel.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsView.h"

#include "Korvelo/Common/Appearance/SystemColors.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"
#include "tests/support/Wait.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

using Provenance::Report;
using Provenance::State;

namespace {

// Null means missing or hidden, which the tests treat alike. Visibility is judged relative to
// `view`, so the view itself never has to be shown.
template<typename Control>
Control *visibleControl(const QWidget &view, const QString &name)
{
    for (auto *candidate : view.findChildren<Control *>())
        if (candidate->accessibleName() == name && candidate->isVisibleTo(&view))
            return candidate;
    return nullptr;
}

// The shown value of a report row or of the checks; empty when it isn't there.
QString rowValue(const QWidget &view, const QString &label)
{
    // The name alone isn't enough to pick out a value: the label must also repeat its own text as
    // its accessible description.
    for (auto *value : view.findChildren<QLabel *>())
        if (value->accessibleName() == label && value->accessibleDescription() == value->text())
            return value->text();
    return {};
}

// A row is two labels, its name and its value, so 8 labels make 4 rows. A report that isn't drawn
// counts as 0 rows; the checks aren't part of the count.
int rowCount(const QWidget &view)
{
    const QWidget *report = visibleControl<QWidget>(view, "Report");
    return report ? int(report->findChildren<QLabel *>().size() / 2) : 0;
}

// Labels without text are passed over. The empty result stands for a line that is hidden or says
// nothing.
QString stateLine(const QWidget &view)
{
    const QWidget *line = visibleControl<QWidget>(view, "State");
    for (auto *text : line ? line->findChildren<QLabel *>() : QList<QLabel *>())
        if (!text->text().isEmpty())
            return text->text();
    return {};
}

// Call it after load(): it waits only for the model to stop being busy, not for a report of a
// particular photo.
bool waitForReport(const CredentialsModel &model)
{
    return Wait::until([&] { return !model.isBusy(); });
}

Report report(State state)
{
    Report result(state);
    return result;
}

} // namespace

TEST(CredentialsPanelTest, EachReportIsDrawnAsItsStateAsks)
{
    Report broken = report(State::invalid);
    broken.problems = {"assertion.dataHash.mismatch: the picture was changed"};
    Report bare = report(State::untrusted);
    bare.generator = "Editor 2.1";
    bare.history = 1;
    // Fills each optional part. Signed by, Signed, Made with and History are drawn for any signed
    // photo, with a dash or a default where nothing is known; Camera, Made from and What was done
    // join them here, which makes 4 + 3 = 7 rows.
    Report full = report(State::trusted);
    full.signer = "Example News";
    full.signedAt = "2025-03-01T10:00:00Z";
    full.generator = "Camera Firmware 1.0";
    full.camera = "Leica M11-P";
    full.history = 12;
    full.ingredients = {"original.jpg (parentOf)", "logo.png (componentOf)"};
    full.actions = {"opened", "cropped (Editor)"};
    full.problems = {"first problem", "second problem"};
    full.json = R"({"manifests":{}})";

    struct Case
    {
        const char *name;
        Report report;
        QString stateLine;
        QString caption; // the explanation drawn instead of the grid, when any
        int rows;        // of the grid
        // Row name to expected text. Only the rows listed are compared; `rows` catches one too
        // many or too few.
        QMap<QString, QString> values;
        QString checks;
        // Whether the copy button is offered: in these cases only the report that has JSON to copy
        // expects it.
        bool copies;
    };
    const QList<Case> cases = {
        {"none", report(State::none), "No Content Credentials",
         "This photo carries no Content Credentials. Cameras that can sign (Leica, some Sony and Canon bodies with their "
         "newsroom licences) add them as the photo is taken.",
         0, {}, {}, false},
        {"unreadable", report(State::unreadable), "Content Credentials can't be read in this file type",
         "Canon CR3, Fujifilm RAF and some other RAW files can't be checked yet: the C2PA library doesn't read them.", 0, {}, {},
         false},
        {"broken", broken, broken.summary(), {}, 4,
         {{"Signed by", "—"}, {"Signed", "No trusted time recorded"}, {"Made with", "—"}, {"History", "0 steps"}},
         "assertion.dataHash.mismatch: the picture was changed", false},
        {"empty signer, one step", bare, "Content Credentials intact, but the signer (unknown) isn't on a trust list", {}, 4,
         {{"Signed by", "—"}, {"Made with", "Editor 2.1"}, {"History", "1 step"}}, {}, false},
        {"everything", full, "Content Credentials: signed by Example News", {}, 7,
         {{"Signed", "2025-03-01T10:00:00Z"},
          {"Camera", "Leica M11-P"},
          {"History", "12 steps"},
          {"Made from", "original.jpg (parentOf)\nlogo.png (componentOf)"},
          {"What was done", "opened\ncropped (Editor)"}},
         "first problem\nsecond problem", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reader hands back its own copy of the prepared report whatever the path, so the
        // photo loaded below needn't exist. Its name still matters, as the view shows it.
        CredentialsModel model([r = c.report](const QString &) { return r; });
        CredentialsView view(model);
        model.load("/photos/IMG_0001.JPG");
        ASSERT_TRUE(waitForReport(model));
        EXPECT_NE(visibleControl<QLabel>(view, "IMG_0001.JPG"), nullptr);
        EXPECT_EQ(stateLine(view), c.stateLine);
        if (!c.caption.isEmpty()) {
            EXPECT_NE(visibleControl<QLabel>(view, c.caption), nullptr);
        }
        EXPECT_EQ(rowCount(view), c.rows);
        for (auto value = c.values.begin(); value != c.values.end(); ++value)
            EXPECT_EQ(rowValue(view, value.key()), value.value()) << value.key().toStdString();
        EXPECT_EQ(rowValue(view, "Checks"), c.checks);
        EXPECT_EQ(visibleControl<QPushButton>(view, "Copy Full Report") != nullptr, c.copies);
        EXPECT_NE(visibleControl<QLabel>(view, "Checked on this computer against the C2PA trust lists that came with Korvelo."), nullptr);
    }
}

TEST(CredentialsPanelTest, TheStateLineIsTintedByTheVerdict)
{
    // No report yet: the same grey as a photo without credentials.
    EXPECT_EQ(CredentialsView::color(std::nullopt), SystemColors::grey());
    // Red is kept for broken credentials. An intact seal by an unlisted signer stays grey, and the
    // interim state is orange.
    const QList<std::pair<State, QColor>> tints = {
        {State::none, SystemColors::grey()},   {State::trusted, SystemColors::green()},
        {State::interim, SystemColors::orange()}, {State::untrusted, SystemColors::grey()},
        {State::invalid, SystemColors::red()}, {State::unreadable, SystemColors::grey()},
    };
    for (const auto &[state, tint] : tints)
        EXPECT_EQ(CredentialsView::color(report(state)), tint) << Provenance::toString(state).toStdString();
}

TEST(CredentialsPanelTest, SignedFilesShowTheirSignerAndCopyExactlyTheirJson)
{
    QTemporaryDir folder;
    const QString ours = folder.filePath("signed.jpg");
    TestSigner signer;
    TestFiles::put(ours, signer.signJpeg(Fixtures::encodeJpeg({32, 24}, Qt::darkRed)));
    const QString theirs = folder.filePath("C.jpg");
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath("C.jpg"), theirs));
    const QString altered = folder.filePath("XCA.jpg");
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath("XCA.jpg"), altered));

    CredentialsModel model;
    CredentialsView view(model);
    model.load(ours);
    ASSERT_TRUE(waitForReport(model));
    EXPECT_TRUE(stateLine(view).startsWith("Content Credentials intact, but the signer (")) << stateLine(view).toStdString();
    EXPECT_TRUE(rowValue(view, "Signed by").contains("Korvelo Test")) << rowValue(view, "Signed by").toStdString();

    model.load(theirs);
    ASSERT_TRUE(waitForReport(model));
    EXPECT_EQ(stateLine(view), "Content Credentials intact, but the signer (C2PA Test Signing Cert (C2PA Signer)) isn't on a trust list");
    // Puts other text on the clipboard first, so that the comparison below can't pass on something
    // left there earlier.
    QGuiApplication::clipboard()->setText("something else");
    visibleControl<QPushButton>(view, "Copy Full Report")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), model.report()->json);
    // Two empty strings would also be equal, so the comparison above proves a copy only together
    // with this.
    EXPECT_FALSE(model.report()->json.isEmpty());

    model.load(altered);
    ASSERT_TRUE(waitForReport(model));
    EXPECT_TRUE(stateLine(view).startsWith("Content Credentials broken: ")) << stateLine(view).toStdString();
}

TEST(CredentialsPanelTest, SameNamedPhotosOfTwoFoldersEachShowTheirOwnReport)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("A");
    QDir(root.path()).mkpath("B");
    const QString signedOne = root.filePath("A/IMG_0001.JPG");
    TestSigner signer;
    TestFiles::put(signedOne, signer.signJpeg(Fixtures::encodeJpeg({32, 24}, Qt::darkRed)));
    const QString plainOne = Fixtures::writeJpeg(root.filePath("B"), "IMG_0001.JPG");

    // The signed photo's check is held until the other photo has been chosen, so its late
    // result meets a panel showing the plain one.
    std::promise<void> release;
    // Shared, because the reader that captures it has to be copyable, which a plain std::future
    // isn't. Once the promise is set the gate stays open, so the second load of the signed photo
    // further down passes straight through.
    std::shared_future<void> gate = release.get_future().share();
    CredentialsModel model([gate, signedOne](const QString &path) {
        if (path == signedOne)
            gate.wait();
        return Provenance::read(path);
    });
    CredentialsView view(model);
    model.load(signedOne);
    EXPECT_TRUE(model.needsLoad(plainOne)) << "the same name in another folder is another photo";
    model.load(plainOne);
    // The signed photo's reading is still blocked at the gate here, so being busy must refer to
    // the photo chosen last.
    ASSERT_TRUE(waitForReport(model));
    release.set_value();
    // The order matters: first the held reading has to finish on its worker thread, then the
    // events it posted have to be delivered on this one. Without both, the checks below could pass
    // simply because the late result hadn't arrived yet.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.path(), plainOne);
    EXPECT_EQ(stateLine(view), "No Content Credentials") << "the late seal of the other folder's photo is dropped";
    EXPECT_FALSE(model.needsLoad(plainOne));

    // Its first result was dropped, so the photo has to be read anew. The seal is intact but the
    // test signer is on no trust list, hence untrusted.
    model.load(signedOne);
    ASSERT_TRUE(waitForReport(model));
    EXPECT_EQ(model.report()->state, State::untrusted);
}

TEST(CredentialsPanelTest, DamagedHugeAndMissingFilesEachEndInAReport)
{
    QTemporaryDir folder;
    TestSigner signer;
    const QByteArray whole = signer.signJpeg(Fixtures::encodeJpeg({32, 24}, Qt::darkRed));
    TestFiles::put(folder.filePath("cut.jpg"), whole.left(whole.size() / 2));
    TestFiles::put(folder.filePath("empty.jpg"), QByteArray());
    // A store spread over a hundred APP11 segments, as a long edit history makes.
    TestSigner::Options huge;
    // 6 << 20 is 6,291,456 bytes. A JPEG segment's length field has 16 bits, so a segment holds
    // less than 65,536 bytes and the store needs at least 97 of them, which the reader must join
    // again.
    huge.assertions = {{"org.korvelo.padding", QCborValue(QByteArray(6 << 20, 'x'))}};
    TestFiles::put(folder.filePath("huge.jpg"), signer.signJpeg(Fixtures::encodeJpeg({32, 24}, Qt::darkRed), huge));
    CredentialsModel model;
    CredentialsView view(model);
    // An empty file simply has no credentials, while a missing one is reported as invalid;
    // unreadable is for file types that can't be checked.
    const QList<std::pair<QString, QList<State>>> cases = {
        {"cut.jpg", {State::invalid}}, // its store is cut off part way: damaged credentials
        {"empty.jpg", {State::none}},
        {"missing.jpg", {State::invalid}},
        {"huge.jpg", {State::untrusted}},
    };
    // One model and view go through all the files, so each report also has to replace the one
    // before it, and a failed reading must not leave the model busy.
    for (const auto &[name, states] : cases) {
        SCOPED_TRACE(name.toStdString());
        model.load(folder.filePath(name));
        ASSERT_TRUE(waitForReport(model));
        EXPECT_TRUE(states.contains(model.report()->state)) << Provenance::toString(model.report()->state).toStdString();
        EXPECT_EQ(stateLine(view), model.report()->summary());
    }
}
