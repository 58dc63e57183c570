/*
 * Drives the export dialog inside the test process: the fixture puts the view on a sheet over a
 * shown parent, and the tests find controls by name, work them and compare the model's job with
 * what the dialog shows. The folder question and the run callback are replaced by recorders, so a
 * press on Export only leaves a job and a folder to compare. What the dialog remembers lives in
 * the standard defaults, which are shared between tests and therefore cleared around each one. A
 * test has to call open() before it looks up a control, because the view and the sheet don't exist
 * until then.
 */
#include "Korvelo/ExportWindow/ExportDialogView.h"

#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ExportWindow/ExportPhotoSections.h"
#include "Korvelo/ExportWindow/WatermarkFields.h"
#include "KorveloCore/Export/SocialSize.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/Named.h"

#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Holds what the run callback was handed, so a test can tell an export that ran from one that was
// held back.
struct Ran
{
    // Stays 0 while no export has run, which is how a cancelled folder question is checked.
    int calls = 0;
    ExportJob job;
    std::optional<QString> folder;
};

class ExportWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // Removed before a dialog opens, so that values left by an earlier run can't decide the
        // first job or the open sections.
        clear();
        parent.show();
        photo = ImageFiles::writeJpeg(folder.filePath("IMG_0412.jpg"), QSize(600, 400));
    }
    void TearDown() override
    {
        // The sheet goes before the keys are cleared, so that anything stored while it is
        // destroyed is removed too. The pointer is already null when the dialog closed itself
        // during the test.
        if (sheet)
            delete sheet.data();
        clear();
    }

    // Removes just these four keys and leaves the other defaults alone. A test that makes the
    // dialog store something under another key needs that key added here, or the value carries
    // over into the next test.
    static void clear()
    {
        for (const QString &key : {ExportJob::defaultsKey, ExportPreset::defaultsKey, ExportDialogModel::openSectionsKey,
                                   SocialSize::defaultsKey})
            Defaults::standard().remove(key);
    }

    // Shows the dialog for `count` photos and waits until its window is exposed. The photos are
    // all the same JPEG, so open(12) gives a list of twelve from one file on disk. It can be
    // called again once the earlier sheet is deleted; `view` and `sheet` then point to the new
    // pair.
    ExportDialogView *open(int count)
    {
        QList<Photo> photos;
        for (int i = 0; i < count; ++i)
            photos.append(Photo(photo));
        // The lambda keeps its own copy of the list, so a context can still be made after open()
        // has returned and the local `photos` is gone.
        auto model = std::make_shared<ExportDialogModel>(
            photos, [photos](int i) { return Variables::Context(photos.at(i).url(), PhotoInfo()); });
        // This builder is what sets `view`, so the value returned at the end relies on present()
        // having run it. The model is captured by value because the local shared pointer ends with
        // open().
        sheet = Sheet::present(&parent, QStringLiteral("Export"), QSize(940, 760), false, [&, model](Sheet::Close close) {
            // Takes the place of the export itself: it records the call and does no other work.
            view = new ExportDialogView(model, std::move(close), [this](const ExportJob &job, const std::optional<QString> &chosen) {
                ++ran.calls;
                ran.job = job;
                ran.folder = chosen;
            });
            // Takes the place of the folder dialog. It reads `answer` at the moment of the
            // question, so a test can cancel first and give a folder on the next press.
            view->setChooseFolder([this](QWidget *, const QString &message) {
                asked.append(message);
                return answer;
            });
            return view;
        });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
        return view;
    }

    // Looks a control up by type and name below the view. A missing one is reported with its name,
    // but EXPECT doesn't end the test, so the result can still be null and a caller may want an
    // ASSERT before using it.
    template<typename T>
    T *control(const QString &name) const
    {
        T *found = named<T>(view, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Compares the whole text and returns the first match. A missing row gives null without a
    // failure, because absence is a result that tests check for.
    QListWidgetItem *presetRow(const QString &name) const
    {
        auto *list = control<QListWidget>(QStringLiteral("Presets"));
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name)
                return list->item(i);
        return nullptr;
    }

    // The item must not be null. It is scrolled into view first, because the click goes to the
    // centre of its rectangle in viewport coordinates, and that point lies outside the viewport
    // for a row that is scrolled away.
    void click(QListWidgetItem *item) const
    {
        QListWidget *list = item->listWidget();
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    // Holds the test photo and supplies paths for the folder answers; the directory is deleted
    // with the fixture.
    QTemporaryDir folder;
    QString photo;
    QWidget parent;
    // Becomes null when the dialog is destroyed, so it also tells whether the window is still
    // open.
    QPointer<QDialog> sheet;
    QPointer<ExportDialogView> view;
    Ran ran;
    // The messages of the folder questions, in the order they were asked.
    QStringList asked;
    // Empty means that the user cancels the folder question.
    std::optional<QString> answer;
};

} // namespace

TEST_F(ExportWindow, APresetClickedGetsTheTickAndTheFooterSaysWhatWillHappen)
{
    open(12);
    // The heading for the user's own presets is absent as long as none is saved.
    EXPECT_EQ(presetRow(QStringLiteral("My presets")), nullptr);
    click(presetRow(QStringLiteral("Web & social")));
    EXPECT_EQ(view->model().preset(), QStringLiteral("Web & social"));
    EXPECT_FALSE(presetRow(QStringLiteral("Web & social"))->icon().isNull());
    auto *exportButton = control<QPushButton>(QStringLiteral("Export 12 Photos"));
    ASSERT_NE(exportButton, nullptr);
    // Only the beginning is compared; the destination that follows "into " is left open.
    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("What will happen"))
                    ->text()
                    .startsWith(QStringLiteral("12 photos as JPEG, 2048 px long edge, into ")));

    // A change of the job clears the tick, and only one render follows a burst of changes.
    const double webQuality = view->model().job().settings.quality;
    QSlider *quality = control<QSlider>(QStringLiteral("Quality"));
    ASSERT_TRUE(view->photoSections()->section(QStringLiteral("File Settings"))->isOpen());
    // Has to be read before the slider moves, since each of the two changes below raises the
    // generation by one.
    const qint64 before = view->model().generation();
    quality->setValue(quality->value() - 5);
    quality->setValue(quality->value() - 5);
    EXPECT_EQ(view->model().preset(), std::nullopt);
    EXPECT_EQ(view->model().generation(), before + 2);
    // Two moves of 5 are ten slider steps, and they lower the quality by 0.1, so one step is worth
    // 0.01. The tolerance allows for rounding in the doubles.
    EXPECT_NEAR(view->model().job().settings.quality, webQuality - 0.1, 1e-9);

    // Saving the job as a preset brings the user's heading, with the tick on the new one.
    control<QPushButton>(QStringLiteral("Save as Preset…"))->click();
    QLineEdit *name = control<QLineEdit>(QStringLiteral("Preset name"));
    ASSERT_TRUE(name->isVisible());
    QPushButton *save = control<QPushButton>(QStringLiteral("Save the preset"));
    // Saving stays disabled until a name has been typed.
    EXPECT_FALSE(save->isEnabled());
    QTest::keyClicks(name, QStringLiteral("Smith wedding"));
    EXPECT_TRUE(save->isEnabled());
    // Return in the field is enough to save; the button itself is never pressed here.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_NE(presetRow(QStringLiteral("My presets")), nullptr);
    EXPECT_FALSE(presetRow(QStringLiteral("Smith wedding"))->icon().isNull());
    EXPECT_EQ(ExportPreset::mine().size(), 1);
}

TEST_F(ExportWindow, ExportStoresTheJobAsksForAFolderWhenToldAndRunsIt)
{
    open(1);
    // setJob() takes a whole job, so a copy is changed in one field and handed back. The copy also
    // serves as the expected value below.
    ExportJob ask = view->model().job();
    ask.location = ExportJob::Location::Ask;
    view->model().setJob(ask);
    QPushButton *exportButton = control<QPushButton>(QStringLiteral("Export 1 Photo"));
    ASSERT_NE(exportButton, nullptr);
    // `answer` is still empty, so this press is cancelled at the folder question. The job is
    // stored all the same, although nothing runs.
    exportButton->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Export 1 photo to")});
    EXPECT_EQ(ran.calls, 0);
    EXPECT_TRUE(sheet) << "a cancelled folder question leaves the window open";
    EXPECT_EQ(ExportJob::saved(), ask);

    // The second press asks again, gets a folder and runs. The chosen folder reaches the callback
    // beside the job and not in it, which is why the job still equals `ask`.
    answer = folder.filePath("out");
    exportButton->click();
    EXPECT_EQ(ran.calls, 1);
    EXPECT_EQ(ran.folder, answer);
    EXPECT_EQ(ran.job, ask);
    // Polls with the event loop running, because the dialog may be destroyed some time after the
    // click returns.
    QTRY_VERIFY(!sheet);
}

TEST_F(ExportWindow, AFolderIChooseWithoutAFolderBlocksTheExport)
{
    open(3);
    // Chosen as the keyboard or a screen reader chooses: the row changes, nothing is clicked.
    control<QComboBox>(QStringLiteral("Put the photos in"))->setCurrentIndex(1);
    // The label is fetched once and watched through both states: visible while no folder is
    // chosen, hidden as soon as there is one.
    QLabel *blocker = control<QLabel>(QStringLiteral("Why the export can't start"));
    EXPECT_TRUE(blocker->isVisible());
    EXPECT_EQ(blocker->text(), QStringLiteral("Choose the folder to export to."));
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Export 3 Photos"))->isEnabled());
    EXPECT_EQ(control<QLabel>(QStringLiteral("Export folder"))->text(), QStringLiteral("None chosen"));

    // The test never creates this folder; choosing its path is enough to lift the block.
    answer = folder.filePath("Delivered");
    control<QPushButton>(QStringLiteral("Choose the export folder"))->click();
    // This question comes from the folder button, so its message has no photo count, unlike the
    // one asked when an export starts.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Export to")});
    EXPECT_FALSE(blocker->isVisible());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("Export 3 Photos"))->isEnabled());
    EXPECT_EQ(control<QLabel>(QStringLiteral("Export folder"))->text(), *answer);
}

TEST_F(ExportWindow, RowsFollowTheirConditions)
{
    open(2);
    using Scaling = ExportSettings::Scaling;
    // The rows build on each other: each changes the job that the row before it left. "JPEG shows
    // them" has to follow the TIFF row to undo it, and after the last row the job is still JPEG
    // with custom scaling and no sharpening, which the steps below the loop start from.
    const struct
    {
        const char *name;
        std::function<void(ExportJob &)> shape;
        QStringList shown;
        QStringList hidden;
    } rows[] = {
        {"TIFF hides quality and limit", [](ExportJob &j) { j.settings.format = ExportSettings::Format::Tiff; }, {},
         {"Quality", "Limit file size to"}},
        {"JPEG shows them", [](ExportJob &j) { j.settings.format = ExportSettings::Format::Jpeg; }, {"Quality", "Limit file size to"}, {}},
        {"full size", [](ExportJob &j) { j.settings.scaling = Scaling::None; }, {}, {"Don't enlarge smaller photos", "Long edge"}},
        {"long edge", [](ExportJob &j) { j.settings.scaling = Scaling::Fit; }, {"Don't enlarge smaller photos", "Long edge"}, {"Width"}},
        {"custom", [](ExportJob &j) { j.settings.scaling = Scaling::Custom; }, {"Width", "Height"}, {"Long edge"}},
        {"no sharpening", [](ExportJob &j) { j.settings.sharpening.reset(); }, {}, {"Amount"}},
        {"custom name", [](ExportJob &j) { j.renameOn = true; }, {"Custom name"}, {}},
        {"ask", [](ExportJob &j) { j.location = ExportJob::Location::Ask; }, {}, {"Folder name", "Export folder"}},
    };
    // Adds two sections to the default ones, because the controls of a closed section can't be
    // seen whatever the job says. The variable hides the fixture's open() from here on, so the
    // dialog has to be opened before it.
    QSet<QString> open(ExportDialogModel::defaultOpenSections.cbegin(), ExportDialogModel::defaultOpenSections.cend());
    open += {QStringLiteral("Output Sharpening"), QStringLiteral("Metadata")};
    view->model().setOpen(open);
    for (const auto &row : rows) {
        // Adds the row's name to a failure, since the checks themselves are shared by all rows.
        SCOPED_TRACE(row.name);
        ExportJob job = view->model().job();
        row.shape(job);
        view->model().setJob(job);
        for (const QString &name : row.shown)
            EXPECT_TRUE(control<QWidget>(name)->isVisible()) << name.toStdString();
        for (const QString &name : row.hidden)
            EXPECT_FALSE(control<QWidget>(name)->isVisible()) << name.toStdString();
    }

    // Sharpening: a medium brings the amount at Standard.
    control<QComboBox>(QStringLiteral("Sharpen for"))->setCurrentIndex(3);
    // The "no sharpening" row left this empty, so a value here comes from the combo box. The
    // ASSERT guards the dereference that follows.
    ASSERT_TRUE(view->model().job().settings.sharpening);
    EXPECT_EQ(view->model().job().settings.sharpening->amount, ExportSettings::Sharpening::Amount::Standard);
    EXPECT_TRUE(control<QToolButton>(QStringLiteral("Standard"))->isChecked());

    // The size limit starts at 2 whatever was typed before.
    auto *limit = control<QCheckBox>(QStringLiteral("Limit file size to"));
    limit->click();
    EXPECT_EQ(view->model().job().settings.limitMB, 2.0);
    auto *megabytes = control<QLineEdit>(QStringLiteral("Size limit in MB"));
    megabytes->setFocus();
    // With everything selected, the typed 5 replaces the 2; otherwise it would be added to it.
    megabytes->selectAll();
    QTest::keyClicks(megabytes, QStringLiteral("5"));
    EXPECT_EQ(view->model().job().settings.limitMB, 5.0);
    limit->click();
    EXPECT_EQ(view->model().job().settings.limitMB, std::nullopt);
    limit->click();
    EXPECT_EQ(megabytes->text(), QStringLiteral("2"));

    // Letters never reach the job.
    ExportJob fit = view->model().job();
    // The table left custom scaling, which hides the long edge field, so the job is set back to a
    // fit first.
    fit.settings.scaling = Scaling::Fit;
    view->model().setJob(fit);
    auto *longEdge = control<QLineEdit>(QStringLiteral("Long edge"));
    longEdge->setFocus();
    longEdge->selectAll();
    // The x and the y are dropped and the digits between them arrive, so "x1200y" gives 1200.
    QTest::keyClicks(longEdge, QStringLiteral("x1200y"));
    EXPECT_EQ(view->model().job().settings.fitBox, 1200);
}

// A segment checked without a click, as a screen reader checks it, is the one exported.
TEST_F(ExportWindow, ASegmentCheckedWithoutAClickIsTheOneUsed)
{
    open(1);
    // TIFF comes first so that the JPEG pass is a real change: a button that is already checked
    // emits no toggled signal when it is checked again.
    for (const ExportSettings::Format format : {ExportSettings::Format::Tiff, ExportSettings::Format::Jpeg}) {
        control<QToolButton>(ExportSettings::text(format))->setChecked(true);
        EXPECT_EQ(view->model().job().settings.format, format) << ExportSettings::text(format).toStdString();
    }
}

TEST_F(ExportWindow, SectionsShowTheirSummaryOnlyWhileClosedAndStayAsLeft)
{
    open(2);
    FoldingSection *after = view->photoSections()->section(QStringLiteral("After Export"));
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->isOpen());
    EXPECT_EQ(after->summary(), QStringLiteral("Show in File Manager"));
    QTest::mouseClick(named<QToolButton>(after, QStringLiteral("After Export")), Qt::LeftButton);
    EXPECT_TRUE(after->isOpen());
    EXPECT_TRUE(view->model().open().contains(QStringLiteral("After Export")));
    // The next open() makes a new model, so the section can only come back open from what was
    // stored. The lookup is repeated there because `after` belonged to the old dialog.
    delete sheet.data();

    open(2);
    EXPECT_TRUE(view->photoSections()->section(QStringLiteral("After Export"))->isOpen());
}

TEST_F(ExportWindow, OtherKindsShowTheirOwnContent)
{
    open(2);
    // Switches the kind of export by pressing the segment with that name.
    const auto kind = [&](const QString &name) { control<QToolButton>(name)->click(); };
    kind(QStringLiteral("XML"));
    EXPECT_EQ(view->model().job().kind, ExportJob::Kind::Xml);
    EXPECT_TRUE(control<QLabel>(QStringLiteral(
                    "Every photo's file name, capture details, rating, colour class, tag and IPTC fields, in one XML file."))
                    ->isVisible());
    // For XML the button carries no photo count, unlike "Export 3 Photos" for photos.
    EXPECT_EQ(control<QPushButton>(QStringLiteral("Export…"))->text(), QStringLiteral("Export…"));
    kind(QStringLiteral("Spreadsheet"));
    EXPECT_FALSE(view->photoSections()->isVisible());
    // setOpen() replaces the whole set, so both names are given at once and the gallery section is
    // already open when its kind is chosen below.
    view->model().setOpen({QStringLiteral("Spreadsheet"), QStringLiteral("Web Gallery")});
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("A row for each photo"))->isVisible());
    kind(QStringLiteral("Web Gallery"));
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("Title"))->isVisible());
    EXPECT_FALSE(control<QLineEdit>(QStringLiteral("A row for each photo"))->isVisible());
}

TEST_F(ExportWindow, TheWatermarkEditor)
{
    open(1);
    ExportJob on = view->model().job();
    on.watermarkOn = true;
    view->model().setJob(on);
    // The fields need the watermark switched on in the job and their section open. The name is
    // added to the current set, because setOpen() would otherwise close the other sections.
    QSet<QString> open = view->model().open();
    open.insert(QStringLiteral("Watermarking"));
    view->model().setOpen(open);
    WatermarkFields *fields = view->photoSections()->watermarkFields();
    ASSERT_TRUE(fields->isVisible());
    EXPECT_EQ(named<QLabel>(fields, QStringLiteral("Logo file"))->text(), QStringLiteral("none"));
    EXPECT_FALSE(named<QPushButton>(fields, QStringLiteral("Remove the logo"))->isVisible());
    EXPECT_FALSE(named<QSlider>(fields, QStringLiteral("Logo size"))->isVisible());

    // No logo.png is ever written, so the label and the size slider are checked for a chosen path
    // alone, not for a readable picture.
    fields->chooseLogo = [&](QWidget *) { return std::optional<QString>(folder.filePath("logo.png")); };
    named<QPushButton>(fields, QStringLiteral("Choose a logo"))->click();
    EXPECT_EQ(named<QLabel>(fields, QStringLiteral("Logo file"))->text(), QStringLiteral("logo.png"));
    EXPECT_TRUE(named<QSlider>(fields, QStringLiteral("Logo size"))->isVisible());
    named<QPushButton>(fields, QStringLiteral("Remove the logo"))->click();
    EXPECT_EQ(view->model().job().watermark.logoPath, std::nullopt);
    EXPECT_FALSE(named<QSlider>(fields, QStringLiteral("Logo size"))->isVisible());

    // The sliders stop at their bounds; the font is never touched.
    QSlider *size = named<QSlider>(fields, QStringLiteral("Text size"));
    // Using the slider's own ends pins what they mean in the job: 12 for the text size at the top
    // and 0.1 for the opacity at the bottom.
    size->setValue(size->maximum());
    EXPECT_DOUBLE_EQ(view->model().job().watermark.textSize, 12);
    QSlider *opacity = named<QSlider>(fields, QStringLiteral("Text opacity"));
    opacity->setValue(opacity->minimum());
    EXPECT_DOUBLE_EQ(view->model().job().watermark.textOpacity, 0.1);
    EXPECT_EQ(view->model().job().watermark.fontName, Watermark().fontName);

    QLineEdit *text = named<QLineEdit>(fields, QStringLiteral("Watermark text"));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("© Ana"));
    text->setCursorPosition(0);
    EXPECT_EQ(view->model().job().watermark.text, QStringLiteral("© Ana"));
    // A watermark with text and no logo doesn't block the export.
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("Why the export can't start"))->isVisible(), false);
}
