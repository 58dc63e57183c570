/*
 * Checks the metadata template windows, from the model that holds a template to the view that
 * edits it and the stored copy. A TemplateModel works on the global, the local ingest or a
 * project's template, each under its own key, and changes made in the view are stored at once. The
 * tests start from the same sample template, fill it from photos, XMP files and snapshots, and
 * compare it whole, so a value lost on the way shows. Failures are read from the message box,
 * which has to be awaited before the step that raises it.
 */
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "Korvelo/MetadataWindows/MacButton.h"
#include "Korvelo/MetadataWindows/Templates/TemplateModel.h"
#include "Korvelo/MetadataWindows/Templates/TemplateView.h"
#include "Korvelo/MetadataWindows/Templates/TemplateWindows.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TmpfsMount.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Headline has a value but isn't in apply, so tests can tell ticked fields from ones that are
// merely filled in.
MetadataTemplate sample()
{
    MetadataTemplate t;
    t.values = {{FieldIds::caption, "Gala dinner"}, {"City", "Leeds"}, {"Headline", "Not ticked"}, {"Keywords", "gala"}};
    t.apply = {FieldIds::caption, "City", "Keywords"};
    t.append = {"Keywords"};
    t.captionMode = MetadataTemplate::CaptionMode::prefix;
    t.rating = 3;
    t.colorClass = 2;
    t.tagged = true;
    return t;
}

// Returns void because ASSERT_NE needs that. A failed assertion ends this helper only, not the
// test that called it.
void typeInto(IPTCFields &fields, const QString &field, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(fields.editor(field));
    ASSERT_NE(line, nullptr) << field.toStdString();
    line->setFocus();
    // Puts the cursor at the end with nothing selected, so the keys add to the text: "Not ticked"
    // and "!" give "Not ticked!".
    line->end(false);
    QTest::keyClicks(line, text);
}

} // namespace

TEST(TemplateModel, EachKindStoresUnderItsOwnKey)
{
    MetadataTemplate::setGlobal(sample());
    // The argument tells an ingest model (true) from the global one (false).
    TemplateModel ingest(true);
    ingest.setT(sample());
    TemplateView view(ingest, [] {});
    view.button("Clear")->click();
    EXPECT_EQ(MetadataTemplate::ingestLocal(), MetadataTemplate());
    EXPECT_TRUE(Defaults::standard().contains(MetadataTemplate::ingestLocalKey)) << "the empty template is stored";
    EXPECT_EQ(MetadataTemplate::global(), sample()) << "the global template is untouched";

    TemplateWindows windows;
    windows.showProject("/photos/Gala", "Gala");
    windows.showProject("/photos/Wedding", "Wedding");
    EXPECT_EQ(windows.projectWindow("/photos/Gala")->windowTitle(), "Project Template · Gala");
    EXPECT_EQ(windows.projectWindow("/photos/Gala")->autosaveName(), "KVIngestTemplate");
    HostedWindow *gala = windows.projectWindow("/photos/Gala");
    // Windows are told apart by the folder's path: the same path gives the same pointer, another
    // path another window.
    EXPECT_EQ(windows.showProject("/photos/Gala", "Gala"), gala) << "asked again, the same window";
    EXPECT_NE(windows.projectWindow("/photos/Wedding"), gala);
    // With false the ingest uses the global template, so this is the global window itself and not
    // a second one on the same key.
    EXPECT_EQ(windows.showIngest(false), windows.showGlobal());
    EXPECT_EQ(windows.globalWindow()->autosaveName(), "KVTemplate");
    EXPECT_EQ(windows.showIngest(true)->windowTitle(), "Ingest Template (Local)");
}

TEST(TemplateModel, FollowsItsStoredTemplate)
{
    TemplateModel global(false);
    TemplateModel project(true);
    // Turns an ingest model into a project's: from here on it follows the key made from the
    // folder's path.
    project.setProjectKey(MetadataTemplate::projectKey("/photos/Gala"));
    TemplateModel ingest(true);

    // Stored elsewhere while the windows are open (another program's settings imported).
    MetadataTemplate::setGlobal(sample());
    // The global and project models follow their stored keys without being told, while the local
    // ingest model keeps its template until the notification below.
    MetadataTemplate::store(sample(), MetadataTemplate::projectKey("/photos/Gala"));
    MetadataTemplate::setIngestLocal(sample());
    EXPECT_EQ(global.t(), sample());
    EXPECT_EQ(project.t(), sample());
    EXPECT_EQ(ingest.t(), MetadataTemplate()) << "the ingest's template waits for the ingest model's word";

    Notifications::center().post(Snapshots::ingestLocalTemplateChanged);
    EXPECT_EQ(ingest.t(), sample());
    EXPECT_EQ(project.t(), sample()) << "a project window ignores the ingest's notification";
}

TEST(TemplateWindow, ATemplateImportedWhileOpenSurvivesTheNextKeystroke)
{
    TemplateModel model(false);
    TemplateView view(model, [] {});
    view.show();
    // Stored after the view was built, so the view started without these values. A keystroke
    // stores the whole template: had the model kept its old one, typing "!" would wipe Leeds and
    // the rating.
    MetadataTemplate::setGlobal(sample());
    typeInto(*view.fields(), "Headline", "!");
    const MetadataTemplate stored = MetadataTemplate::global();
    EXPECT_EQ(stored.values.value("City"), "Leeds");
    EXPECT_EQ(stored.values.value("Headline"), "Not ticked!");
    EXPECT_EQ(stored.rating, 3);
    EXPECT_TRUE(stored.apply.contains("Headline")) << "typing ticks the field";
}

TEST(TemplateWindow, FillFromAPhotoTakesItsValuesAndKeepsTheMarks)
{
    TemplateModel model(false);
    MetadataTemplate start;
    start.values = {{"Headline", "old"}};
    start.rating = 4;
    start.tagged = false;
    model.setT(start);
    TemplateView view(model, [] {});

    // Both fields are there but hold only white space, which counts as no metadata.
    std::optional<QMap<QString, QString>> selected = QMap<QString, QString>{{FieldIds::caption, "  \n"}, {"City", " "}};
    // Captured by reference, so each later change to selected is what the next click sees. An
    // empty optional stands for no photo selected.
    model.selectedPhotoValues = [&] { return selected; };
    auto shown = dismissNextBox();
    view.button("Fill from Selected Photo")->click();
    EXPECT_EQ(shown->text, "No metadata to copy");
    EXPECT_EQ(shown->informative, "The selected photo has no IPTC metadata.");
    EXPECT_EQ(model.t(), start);

    // The empty Headline replaces "old" rather than leaving it, and gets no tick. Only the two
    // fields with text are ticked, while rating 4 and tagged false stay from the start template.
    selected = QMap<QString, QString>{{FieldIds::caption, "On stage"}, {"City", "York"}, {"Headline", ""}};
    view.button("Fill from Selected Photo")->click();
    EXPECT_EQ(model.t().values, (QMap<QString, QString>{{FieldIds::caption, "On stage"}, {"City", "York"}}));
    EXPECT_EQ(model.t().apply, (QSet<QString>{FieldIds::caption, "City"}));
    EXPECT_EQ(model.t().rating, 4);
    EXPECT_EQ(model.t().tagged, false);
    // Filling stores the template at once, with no separate save.
    EXPECT_EQ(MetadataTemplate::global(), model.t());

    selected.reset();
    shown = dismissNextBox();
    view.button("Fill from Selected Photo")->click();
    EXPECT_EQ(shown->text, "Select a photo first");
}

TEST(TemplateWindow, LoadingAPhotoWithoutMetadataNamesIt)
{
    QTemporaryDir folder;
    const QString photo = Fixtures::writeJpeg(folder.path(), "Bare.jpg");
    TemplateModel model(false);
    model.setT(sample());
    TemplateView view(model, [] {});
    const auto shown = dismissNextBox();
    view.loadFile(photo);
    EXPECT_EQ(shown->informative, "“Bare.jpg” has no IPTC metadata.");
    EXPECT_EQ(model.t(), sample());

    const QString described = Fixtures::writeJpegWithXmp(folder.path(), "Described.jpg", {.description = "Bride"});
    // A photo with metadata replaces the values: of the sample's ticks only the caption's is left,
    // as that is all this file carries.
    view.loadFile(described);
    EXPECT_EQ(model.t().values.value(FieldIds::caption), "Bride");
    EXPECT_EQ(model.t().apply, QSet<QString>{FieldIds::caption});
}

TEST(TemplateWindow, AnXmpRoundTripKeepsWhatTheFileCarries)
{
    QTemporaryDir folder;
    TemplateModel model(false);
    MetadataTemplate t = sample();
    // Ticked and saved like the others, yet Label isn't in the expected template below: it doesn't
    // come back as a field, and the colour class is still 2.
    t.values.insert("Label", "Red");
    t.apply.insert("Label");
    model.setT(t);
    TemplateView view(model, [] {});
    view.saveFile(folder.filePath("Template.xmp"));
    // The copy differs only in the capitals of its name, so loading it shows that the extension's
    // case doesn't matter.
    ASSERT_TRUE(QFile::copy(folder.filePath("Template.xmp"), folder.filePath("CAPITALS.XMP")));

    // Empties the model first, so that the values compared below can only come from the file.
    model.clear();
    view.loadFile(folder.filePath("CAPITALS.XMP"));
    MetadataTemplate expected = sample();
    expected.values.remove("Headline"); // not ticked, so not in the file
    EXPECT_EQ(model.t(), expected);
}

TEST(TemplateWindow, LoadingWhatIsNoTemplateChangesNothing)
{
    QTemporaryDir folder;
    // Returns the path of the file it wrote. The QFile closes as the lambda ends, so the bytes are
    // on disk before the path is used.
    const auto file = [&](const QString &name, const QByteArray &bytes) {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    QByteArray huge = Fixtures::xmpPacket({.description = "Huge"});
    // Only the size is wrong here: a proper packet is followed by 17 MiB of spaces.
    huge.append(QByteArray(17 * 1024 * 1024, ' '));
    const struct
    {
        const char *name;
        QString path;
    } rows[] = {
        {"not UTF-8", file("latin.xmp", Fixtures::xmpPacket({.description = "x"}).replace("x", "\xE9"))},
        {"plain text", file("notes.xmp", "Remember the flowers\n")},
        {"larger than any packet", file("huge.xmp", huge)},
        {"missing", folder.filePath("gone.xmp")},
    };
    TemplateModel model(false);
    model.setT(sample());
    TemplateView view(model, [] {});
    // The same model serves every row, so a row that changed the template would also fail the ones
    // after it.
    for (const auto &row : rows) {
        view.loadFile(row.path);
        EXPECT_EQ(model.t(), sample()) << row.name;
    }
}

TEST(TemplateWindow, ASaveThatCantBeWrittenSaysWhy)
{
    // The error can only be brought about on a mount that was made read-only, so the test is
    // skipped where that isn't possible.
    TmpfsMount drive(1024 * 1024);
    if (!drive.isMounted() || !drive.remountReadOnly())
        GTEST_SKIP() << drive.reason().toStdString();
    TemplateModel model(false);
    model.setT(sample());
    TemplateView view(model, [] {});
    view.show();
    const auto shown = dismissNextBox();
    view.saveFile(drive.filePath("Template.xmp"));
    EXPECT_EQ(shown->text, "The template couldn't be saved");
    EXPECT_EQ(shown->informative, "Couldn't write Template.xmp: Read-only file system");
    EXPECT_FALSE(QFile::exists(drive.filePath("Template.xmp")));
}

TEST(TemplateWindow, VariablesGoIntoTheFieldEditedLastAndApplyRemembersTicked)
{
    TemplateModel model(false);
    int applied = 0;
    model.onApply = [&] { ++applied; };
    TemplateView view(model, [] {});
    view.show();
    model.setLastEdited("Headline");
    // The variable lands in the field named by setLastEdited and ticks it, as typing does.
    model.insertVariable("{filenamebase}");
    EXPECT_EQ(model.t().values.value("Headline"), "{filenamebase}");
    EXPECT_TRUE(model.t().apply.contains("Headline"));

    // Puts back the sample, in which Headline is unticked again.
    model.setT(sample());
    view.button("Apply Template to Selected")->click();
    EXPECT_EQ(applied, 1);
    // Applying remembers the values of ticked fields only: "Leeds" is there, but not "Not ticked"
    // from Headline.
    EXPECT_EQ(FieldMemory::recent("City"), QStringList{"Leeds"});
    EXPECT_TRUE(FieldMemory::recent("Headline").isEmpty()) << "not ticked";

    TemplateModel ingest(true);
    TemplateView ingestView(ingest, [] {});
    // An ingest template has no selected photos to go to, so its view leaves the button out and
    // button() gives null.
    EXPECT_EQ(ingestView.button("Apply Template to Selected"), nullptr);
}

TEST(TemplateWindow, SnapshotsLoadIntoThisWindowsKeyOnly)
{
    MetadataTemplate::setGlobal(sample());
    TemplateModel global(false);
    global.saveSnapshot("Gala");
    TemplateModel ingest(true);
    // Saved from the global model and loaded here: snapshots are shared by the kinds of template,
    // but loading one writes to the loading model's own key.
    EXPECT_TRUE(ingest.loadSnapshot("Gala"));
    EXPECT_EQ(MetadataTemplate::ingestLocal(), sample());
    EXPECT_FALSE(ingest.loadSnapshot("Missing"));
    // Replaces the whole map of snapshots, Gala included, with one whose data is a JSON array and
    // not an object. Loading it has to fail and leave the template that Gala gave.
    Defaults::standard().setValue(Snapshots::key(Snapshots::Kind::MetadataTemplate),
                                  QVariantMap{{"Broken", QByteArray("[1]")}});
    EXPECT_FALSE(ingest.loadSnapshot("Broken"));
    EXPECT_EQ(ingest.t(), sample());
}
