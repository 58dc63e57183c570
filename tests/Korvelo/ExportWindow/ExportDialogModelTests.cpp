/*
 * Drives ExportDialogModel without any widgets: a test builds a model from photo paths, changes
 * its job or presets, and reads back the texts, the preview and the stored values. The helpers
 * supply fixed caption data and shaped presets, so the expected wording can be written out in
 * full. The models and the static load and save calls share the standard Defaults, so whatever a
 * test stores must be written before the model meant to read it is built. Previews arrive later
 * through the event loop, so a test sees one only after waiting for the previewShown signal.
 */
#include "Korvelo/ExportWindow/ExportDialogModel.h"

#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ImageFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clears the export keys on the way in and on the way out. Declare it first in a test: locals are
// destroyed in reverse order, so the final clearing comes after the models declared below it are
// gone, and nothing stored leaks into the next test.
struct CleanExportKeys
{
    CleanExportKeys() { clear(); }
    ~CleanExportKeys() { clear(); }
    static void clear()
    {
        for (const QString &key : {ExportJob::defaultsKey, ExportPreset::defaultsKey, ExportDialogModel::openSectionsKey,
                                   SocialSize::defaultsKey})
            Defaults::standard().remove(key);
    }
};

// The returned function holds its own copy of the list, so it can be called after the caller's
// list is gone. The index must be within that list. The City value is what makes "{city}" come out
// as "Bath" in the naming and folder tests.
ExportDialogModel::ContextOf contextsOf(const QList<Photo> &photos)
{
    return [photos](int i) {
        Variables::Context context(photos.at(i).url(), PhotoInfo());
        context.iptc.insert(QStringLiteral("City"), QStringLiteral("Bath"));
        return context;
    };
}

std::unique_ptr<ExportDialogModel> modelOf(const QList<Photo> &photos)
{
    return std::make_unique<ExportDialogModel>(photos, contextsOf(photos));
}

std::unique_ptr<ExportDialogModel> modelOf(const QStringList &paths)
{
    QList<Photo> photos;
    for (const QString &path : paths)
        photos.append(Photo(path));
    return modelOf(photos);
}

// Waits for the preview asked for last; the timer and the render both run here.
bool previewShown(ExportDialogModel &model)
{
    // The spy is attached after the preview was asked for, which works because the signal is only
    // sent once the event loop runs. Don't let events run between building or changing the model
    // and calling this, or the signal may be missed and the wait ends in false after 20 seconds.
    QSignalSpy shown(&model, &ExportDialogModel::previewShown);
    return shown.wait(20000);
}

ExportPreset preset(const QString &name, const std::function<void(ExportJob &)> &shape = {})
{
    ExportPreset made{name, ExportJob()};
    // An empty std::function throws when called, so a preset without a shape keeps the default
    // job.
    if (shape)
        shape(made.job);
    return made;
}

} // namespace

TEST(ExportDialogModel, OpensWithTheStoredJobAndSectionsOrTheirDefaults)
{
    CleanExportKeys clean;
    {
        const auto model = modelOf(QStringList{QStringLiteral("/shoot/IMG_1.JPG")});
        EXPECT_EQ(model->job(), ExportJob());
        EXPECT_EQ(model->open(), QSet<QString>({"Export Location", "File Naming", "File Settings", "Image Sizing"}));
        EXPECT_EQ(model->previewText(), QStringLiteral("Working out the first photo…"));
    }
    // A number where a list of section names belongs: the model must fall back to its four default
    // sections instead of opening with none.
    Defaults::standard().setValue(ExportDialogModel::openSectionsKey, 12);
    ExportJob stored;
    stored.subfolder = QStringLiteral("Web");
    ExportJob::setSaved(stored);
    {
        const auto model = modelOf(QStringList{QStringLiteral("/shoot/IMG_1.JPG")});
        EXPECT_EQ(model->job().subfolder, QStringLiteral("Web"));
        EXPECT_EQ(model->open().size(), 4) << "a stored value of the wrong type";
        // Stored at once, without a separate save: the model built after this block reads the set
        // back, and exactly this one section is open.
        model->setOpen({QStringLiteral("Watermark")});
    }
    EXPECT_EQ(modelOf(QStringList{QStringLiteral("/shoot/IMG_1.JPG")})->open(), QSet<QString>{QStringLiteral("Watermark")});
}

TEST(ExportDialogModel, OnlyARealChangeOfTheJobClearsThePresetAndAsksForAPreview)
{
    CleanExportKeys clean;
    const auto model = modelOf(QStringList{QStringLiteral("/shoot/IMG_1.JPG")});
    model->apply(preset(QStringLiteral("Web")));
    // The count is taken after the preset was applied, so the checks below measure only what
    // setJob adds to it.
    const qint64 asked = model->generation();
    // Setting an equal job must be a no-op. Otherwise merely writing the same values back would
    // drop the preset's name and start a needless render.
    model->setJob(model->job());
    EXPECT_EQ(model->preset(), QStringLiteral("Web"));
    EXPECT_EQ(model->generation(), asked);

    ExportJob social = model->job();
    social.settings.scaling = ExportSettings::Scaling::Social;
    // Social scaling with no size chosen is completed by setJob itself, which takes the first of
    // the saved sizes. The saved list therefore has an entry even when its key has been cleared;
    // constFirst needs one.
    social.settings.social.reset();
    model->setJob(social);
    EXPECT_EQ(model->job().settings.social, SocialSize::saved().constFirst());
    EXPECT_EQ(model->preset(), std::nullopt);
    EXPECT_EQ(model->generation(), asked + 1);

    ExportJob text = model->job();
    // A text export has no picture to preview: the image is empty, the last text stays and the
    // count remains at asked + 1, so no render is requested although the job did change.
    text.kind = ExportJob::Kind::Text;
    const QString lastText = model->previewText();
    model->setJob(text);
    EXPECT_TRUE(model->previewImage().isNull());
    EXPECT_EQ(model->previewText(), lastText);
    EXPECT_EQ(model->generation(), asked + 1);
}

// Applying a preset replaces the job except for two things it may lack: an unset folder path and
// an empty watermark design are filled from the current job.
TEST(ExportDialogModel, APresetKeepsTheCurrentFolderAndWatermarkDesignWhenItHasNone)
{
    CleanExportKeys clean;
    const auto model = modelOf(QStringList{QStringLiteral("/shoot/IMG_1.JPG")});
    ExportJob mine = model->job();
    mine.folderPath = QStringLiteral("/exports/mine");
    mine.watermark.text = QStringLiteral("© Ana");
    model->setJob(mine);

    // The preset switches the watermark on but brings no text, so the text already in the job is
    // the one to be drawn.
    model->apply(preset(QStringLiteral("Plain"), [](ExportJob &job) { job.watermarkOn = true; }));
    EXPECT_EQ(model->job().folderPath, QStringLiteral("/exports/mine"));
    EXPECT_EQ(model->job().watermark.text, QStringLiteral("© Ana"));
    EXPECT_TRUE(model->job().watermarkOn);
    EXPECT_EQ(model->preset(), QStringLiteral("Plain"));

    model->apply(preset(QStringLiteral("Own"), [](ExportJob &job) {
        job.folderPath = QStringLiteral("/exports/own");
        job.watermark.text = QStringLiteral("Proof");
    }));
    EXPECT_EQ(model->job().folderPath, QStringLiteral("/exports/own"));
    EXPECT_EQ(model->job().watermark.text, QStringLiteral("Proof"));
    // The on/off switch isn't carried over as the design is: "Own" left it off, so it goes off
    // again although "Plain" had turned it on.
    EXPECT_FALSE(model->job().watermarkOn);
}

TEST(ExportDialogModel, SavingAndDeletingPresetsByName)
{
    CleanExportKeys clean;
    // Stored before the model is built, so that the model starts out with both presets.
    ExportPreset::setMine({preset(QStringLiteral("Wedding")), preset(QStringLiteral("Print"))});
    const auto model = modelOf(QStringList{QStringLiteral("/shoot/IMG_1.JPG")});
    ExportJob job = model->job();
    job.subfolder = QStringLiteral("Now");
    model->setJob(job);

    model->setNaming(true);
    // The name is trimmed of spaces and tabs first, so this matches the existing "Wedding". The
    // old entry is removed and the new one appended: Wedding, Print becomes Print, Wedding, and
    // the list stays at two.
    model->setNewName(QStringLiteral(" \tWedding  "));
    model->saveAsPreset();
    ASSERT_EQ(model->mine().size(), 2);
    EXPECT_EQ(model->mine().at(0).name, QStringLiteral("Print"));
    EXPECT_EQ(model->mine().at(1).name, QStringLiteral("Wedding"));
    EXPECT_EQ(model->mine().at(1).job.subfolder, QStringLiteral("Now"));
    EXPECT_EQ(model->preset(), QStringLiteral("Wedding"));
    EXPECT_FALSE(model->naming());
    EXPECT_TRUE(model->newName().isEmpty());
    // The stored list must follow the model's, or a preset would be lost when the dialog closes.
    EXPECT_EQ(ExportPreset::mine(), model->mine());

    model->setNewName(QStringLiteral("wedding"));
    model->saveAsPreset();
    EXPECT_EQ(model->mine().size(), 3) << "letter case counts";

    model->setNaming(true);
    // Nothing is left after trimming, so nothing is saved and the naming state stays on, leaving
    // the user where a name can still be typed.
    model->setNewName(QStringLiteral("   "));
    model->saveAsPreset();
    EXPECT_EQ(model->mine().size(), 3);
    EXPECT_TRUE(model->naming());

    // Deleting a preset that isn't the selected one leaves the selection alone; deleting the
    // selected one, below, clears it. "Wedding" is then the one left in the stored list.
    model->deletePreset(QStringLiteral("Print"));
    EXPECT_EQ(model->preset(), QStringLiteral("wedding"));
    model->deletePreset(QStringLiteral("wedding"));
    EXPECT_EQ(model->preset(), std::nullopt);
    EXPECT_EQ(ExportPreset::mine().size(), 1);
}

TEST(ExportDialogModel, SizesAndTotalsAreWrittenInTheirUnits)
{
    const struct
    {
        qint64 bytes;
        // Units are steps of 1024 and the unit is chosen before rounding: 1048575 bytes is just
        // under a megabyte and rounds up to "1024 KB", one byte more gives "1.0 MB". 812000 / 1024
        // is 792.97, shown as 793.
        const char *file;
    } files[] = {{1048575, "1024 KB"}, {1048576, "1.0 MB"}, {812000, "793 KB"}};
    for (const auto &row : files)
        EXPECT_EQ(ExportDialogModel::fileSize(row.bytes), QString::fromUtf8(row.file));
    const struct
    {
        double bytes;
        // Totals change to GB at a decimal 1e9 bytes but still divide by powers of 1024, which is
        // why 1e9 reads "0.9 GB" (0.93) and one byte less "954 MB". 120 files of 812000 bytes make
        // 97440000, or 92.9 MB, shown as 93.
        const char *total;
    } totals[] = {{999999999, "954 MB"}, {1e9, "0.9 GB"}, {120.0 * 812000, "93 MB"}};
    for (const auto &row : totals)
        EXPECT_EQ(ExportDialogModel::total(row.bytes), QString::fromUtf8(row.total));
}

TEST(ExportDialogModel, ThumbnailsShrinkToTheLongSideAndNeverGrow)
{
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(Qt::gray);
    // The short side is cut, not rounded: 4000 × 1000 / 6000 is 666.67 and gives 666.
    EXPECT_EQ(ExportDialogModel::thumbnail(big, 1000).size(), QSize(1000, 666));
    QImage small(800, 600, QImage::Format_RGB32);
    small.fill(Qt::gray);
    EXPECT_EQ(ExportDialogModel::thumbnail(small, 1000).size(), QSize(800, 600));
}

TEST(ExportDialogModel, ThePreviewShowsTheFirstPhotoAsItWouldBeExportedAndOnlyTheLatest)
{
    CleanExportKeys clean;
    QTemporaryDir folder;
    const QString first = ImageFiles::writeJpeg(folder.filePath("IMG_1.jpg"), QSize(3000, 2000));
    const QString second = ImageFiles::writeJpeg(folder.filePath("IMG_2.jpg"), QSize(300, 200));
    // Saved before the models are built, since each takes its starting job from the stored one.
    ExportJob fit;
    fit.settings.scaling = ExportSettings::Scaling::Fit;
    fit.settings.fitBox = 2048;
    ExportJob::setSaved(fit);

    const auto one = modelOf(QStringList{first});
    ASSERT_TRUE(previewShown(*one));
    // Two sizes are in play: the text gives the export's, 2048 × 1365 (2048 × 2000 / 3000 =
    // 1365.3), while the image shown is a thumbnail of it with a long side of 1000.
    EXPECT_EQ(one->previewImage().size(), QSize(1000, 666));
    EXPECT_TRUE(one->previewText().startsWith(QStringLiteral("2048 × 1365 pixels · "))) << one->previewText().toStdString();
    // With a single photo there is no total to estimate, so the text ends without one; with two
    // photos, further down, it adds a figure for all of them.
    EXPECT_FALSE(one->previewText().contains(QStringLiteral("about")));

    const auto two = modelOf(QStringList{first, second});
    // Two changes in quick succession: one render, of the last.
    ExportJob smaller = two->job();
    smaller.settings.fitBox = 1000;
    two->setJob(smaller);
    smaller.settings.fitBox = 500;
    two->setJob(smaller);
    // No event has run since the model was built, so the preview asked for on opening and the two
    // changes are all still pending when the spy starts.
    QSignalSpy shown(two.get(), &ExportDialogModel::previewShown);
    ASSERT_TRUE(shown.wait(20000));
    // Three times the delay is long enough for a superseded request to start its render and show
    // up here as a second signal.
    EXPECT_FALSE(shown.wait(ExportDialogModel::previewDelayMs * 3));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(two->previewText().startsWith(QStringLiteral("500 × 333 pixels · "))) << two->previewText().toStdString();
    EXPECT_TRUE(two->previewText().contains(QStringLiteral(" for all 2"))) << two->previewText().toStdString();

    // The file was never written. A failed render still sends the signal, with an empty image and
    // the reason in the text; without it the dialog would go on saying it is working.
    const auto broken = modelOf(QStringList{folder.filePath("gone.jpg")});
    ASSERT_TRUE(previewShown(*broken));
    EXPECT_TRUE(broken->previewImage().isNull());
    EXPECT_TRUE(broken->previewText().startsWith(QStringLiteral("Couldn't make the first photo: "))) << broken->previewText().toStdString();
}

TEST(ExportDialogModel, ItsWordsForNamesPlacesAndTheBlocker)
{
    CleanExportKeys clean;
    QTemporaryDir root;
    const QString projectFolder = root.filePath("Wedding");
    QDir().mkpath(projectFolder + "/RAWS");
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = projectFolder;
    project.rawsAndFinals = true;
    project.save();
    Project::forgetLookups();
    // Neither photo exists on disk; where it lies decides the wording. This one is inside the
    // project's folder, the other isn't, so only the first gets the FINALS wording.
    const QString inProject = projectFolder + "/RAWS/DSC_0001.NEF";
    const QString outside = root.filePath("Cards/DSC_0001.NEF");

    struct Row
    {
        const char *name;
        QStringList photos;
        std::function<void(ExportJob &)> shape;
        QString where;
        QString subfolderLabel;
    };
    const QString exports = QStringLiteral("A new folder in FINALS › Exports");
    const QString nextTo = QStringLiteral("A new folder next to the originals");
    // An empty template adds no folder of its own, and "{city}" is filled in from the first photo.
    // The label of the subfolder choice depends on the photos alone, so it stays the same in rows
    // that pick another location.
    const Row rows[] = {
        {"project", {inProject}, [](ExportJob &job) { job.subfolder = "Web"; }, "FINALS › Exports › Web", exports},
        {"project, empty template", {inProject}, [](ExportJob &job) { job.subfolder = ""; }, "FINALS › Exports", exports},
        {"outside", {outside}, [](ExportJob &job) { job.subfolder = "{city}"; }, "Cards › Bath", nextTo},
        {"outside, empty template", {outside}, [](ExportJob &job) { job.subfolder = ""; }, "beside the originals", nextTo},
        {"no photos", {}, [](ExportJob &job) { job.subfolder = "Web"; }, "the originals' folder › Web", nextTo},
        {"originals", {outside}, [](ExportJob &job) { job.location = ExportJob::Location::Original; }, "beside the originals", nextTo},
        {"ask", {outside}, [](ExportJob &job) { job.location = ExportJob::Location::Ask; }, "a folder you choose next", nextTo},
        {"folder", {outside}, [](ExportJob &job) {
             job.location = ExportJob::Location::Folder;
             // Only the last two folders of a chosen path are shown.
             job.folderPath = "/home/ana/Delivered/Smith";
         }, "Delivered › Smith", nextTo},
        {"folder unset", {outside}, [](ExportJob &job) { job.location = ExportJob::Location::Folder; }, "(choose a folder)", nextTo},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a model of its own: "folder unset" relies on starting without a path,
        // which the row above it has set.
        const auto model = modelOf(row.photos);
        ExportJob job = model->job();
        row.shape(job);
        model->setJob(job);
        EXPECT_EQ(model->whereText(), row.where);
        EXPECT_EQ(model->label(ExportJob::Location::Subfolder), row.subfolderLabel);
    }

    const auto model = modelOf(QStringList{outside});
    ExportJob job = model->job();
    job.location = ExportJob::Location::Folder;
    job.folderPath.reset();
    model->setJob(job);
    EXPECT_EQ(model->blocker(), QStringLiteral("Choose the folder to export to."));
    // A missing folder blocks a photo export but not a gallery, even with the location still set
    // to Folder.
    job.kind = ExportJob::Kind::Gallery;
    model->setJob(job);
    EXPECT_EQ(model->blocker(), std::nullopt);

    job.kind = ExportJob::Kind::Photos;
    job.settings.format = ExportSettings::Format::Tiff;
    model->setJob(job);
    // The extension comes from the chosen format, not from the original; with renaming off the
    // stem is kept.
    EXPECT_EQ(model->exampleName(), QStringLiteral("DSC_0001.NEF  →  DSC_0001.tif"));
    job.renameOn = true;
    job.rename = QStringLiteral("{city}-1");
    model->setJob(job);
    EXPECT_EQ(model->exampleName(), QStringLiteral("DSC_0001.NEF  →  Bath-1.tif"));
    // Without photos there is no first name to show, so the example is empty.
    EXPECT_EQ(modelOf(QStringList{})->exampleName(), QString());
}
