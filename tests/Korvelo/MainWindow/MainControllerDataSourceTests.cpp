/*
 * Checks what a cell of the grid is given to show: label lines, name, marks and picture, and what
 * a click on its tag does. Photos are real files in the fixture's folder, opened as a library that
 * the controller serves to the grid. Tests then ask the grid for a cell, which goes through the
 * data source and reflects the settings and sidecars of that moment. Sidecar tests set
 * modification times by hand, because the time decides whether a sidecar is read again.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

namespace {

const QString labelsKey = QStringLiteral("thumbnailLabels");

// A controller showing a sheet in a real grid.
class MainControllerDataSource : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        grid.resize(800, 600);
        controller.setGrid(&grid);
    }
    void TearDown() override
    {
        // Labels are a stored setting, so a template left behind would change the cells of later
        // tests.
        Defaults::standard().remove(labelsKey);
        LibraryTest::TearDown();
    }

    void show(std::shared_ptr<Library> library)
    {
        controller.setLibrary(std::move(library));
        // The grid has to ask for its cells again once the controller has a new library.
        grid.reloadData();
    }

    // Sets the sidecar's headline, keeping or moving its modification time.
    static void setHeadline(const QString &sidecar, const QString &headline, const QDateTime &modified)
    {
        QFile file(sidecar);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The existing packet is patched rather than replaced, so the sidecar must already hold
        // one.
        const QString patched = IPTC::patch(QString::fromUtf8(file.readAll()),
                                            {{QStringLiteral("Headline"), IPTC::Value(headline)}}, false);
        file.close();
        // Truncating matters when the patched text is shorter than the old, whose tail would
        // otherwise remain in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(patched.toUtf8());
        // Buffered text has to be written out before the time is set; a later write would stamp
        // the file with the current time.
        file.flush();
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    GridView grid;
    // Declared after the grid, so the controller is destroyed first and never holds a grid that is
    // gone.
    MainController controller;
};

} // namespace

TEST_F(MainControllerDataSource, NoSheetHasNoCells)
{
    // No library has been set here. Asking for labels at index 0, which does not exist, gives an
    // empty list.
    EXPECT_EQ(controller.sheetDataSource().numberOfItems(), 0);
    EXPECT_TRUE(controller.sheetDataSource().labelLines(0).isEmpty());
}

TEST_F(MainControllerDataSource, LabelTemplatesAndBadSettings)
{
    raw(QStringLiteral("IMG_0101"));
    show(open());
    ASSERT_EQ(controller.sheetDataSource().numberOfItems(), 1);
    struct Row
    {
        const char *name;
        // An invalid value stands for a setting that is not stored at all; the loop removes the
        // key for it.
        QVariant stored;
        QStringList lines; // "*" for any non-empty text
    };
    // One entry that is not text discards the whole list, so {file} beside a number still gives
    // the default line. An empty list is valid and means no labels, while an unknown variable
    // keeps its line and leaves it empty.
    const QList<Row> rows = {
        {"unset gives the default line", QVariant(), {"*"}},
        {"not a list gives the default line", QVariant(qint64(5)), {"*"}},
        {"a list with a number gives the default line", QVariantList{QStringLiteral("{file}"), qint64(2)}, {"*"}},
        {"an empty list gives none", QVariantList{}, {}},
        {"texts in order", QVariantList{QStringLiteral("{file}"), QStringLiteral("fixed")}, {"IMG_0101.CR3", "fixed"}},
        {"unknown variables give empty text", QVariantList{QStringLiteral("{noSuchThing}")}, {""}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored.isValid())
            Defaults::standard().setValue(labelsKey, row.stored);
        else
            Defaults::standard().remove(labelsKey);
        // The cell is asked for anew in each row and follows the changed setting without a reload.
        const QStringList lines = grid.cell(0).labels;
        // A differing count ends the test here, before the loop could index past the shorter list.
        ASSERT_EQ(lines.size(), row.lines.size()) << lines.join('|').toStdString();
        for (qsizetype at = 0; at < lines.size(); ++at) {
            if (row.lines[at] == QLatin1String("*"))
                EXPECT_FALSE(lines[at].isEmpty());
            else
                EXPECT_EQ(lines[at], row.lines[at]) << lines[at].toStdString();
        }
    }
}

TEST_F(MainControllerDataSource, UnreadPhotoGetsOneEmptyLinePerTemplate)
{
    Fixtures::writeJpeg(folder(), "A.jpg");
    Defaults::standard().setValue(labelsKey, QVariantList{QStringLiteral("{file}"), QStringLiteral("{headline}"),
                                                          QStringLiteral("fixed")});
    // Straight from the scan: the facts have not been read.
    show(Library::make({folder()}, false));
    // Makes sure the case is the intended one: had the facts been read, the labels would hold
    // text.
    ASSERT_FALSE(controller.library()->infos().at(0).has_value());
    // Even the fixed text stays empty until the facts are read, but the number of lines already
    // matches the templates.
    EXPECT_EQ(grid.cell(0).labels, (QStringList{"", "", ""}));
}

TEST_F(MainControllerDataSource, IPTCLabelsReadTheSidecarAgainOnlyWhenItsTimeChanges)
{
    raw(QStringLiteral("IMG_0101"));
    const QString sidecar = folder() + QStringLiteral("/IMG_0101.xmp");
    Defaults::standard().setValue(labelsKey, QVariantList{QStringLiteral("{headline}")});
    // An hour back, so the 60 seconds added later still give a time in the past that differs from
    // this one.
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-3600);
    setHeadline(sidecar, QStringLiteral("First"), first);
    show(open());
    EXPECT_EQ(grid.cell(0).labels, QStringList{"First"});

    // New words under the old time: scrolling back shows what was read.
    setHeadline(sidecar, QStringLiteral("Second"), first);
    EXPECT_EQ(grid.cell(0).labels, QStringList{"First"});

    // The words are the same as in the step before and the time alone differs, so the new label
    // comes from the changed time.
    setHeadline(sidecar, QStringLiteral("Second"), first.addSecs(60));
    EXPECT_EQ(grid.cell(0).labels, QStringList{"Second"}) << grid.cell(0).labels.join("|").toStdString();
}

TEST_F(MainControllerDataSource, ASidecarMadeLaterIsRead)
{
    // Just the RAW file exists, with no sidecar, so the headline starts out empty.
    touch(QStringLiteral("IMG_0101.CR3"));
    Defaults::standard().setValue(labelsKey, QVariantList{QStringLiteral("{headline}")});
    show(open());
    EXPECT_EQ(grid.cell(0).labels, QStringList{""});
    const QString made = controller.library()->photos().at(0).sidecar();
    // An empty packet gives setHeadline something to patch. The path comes from the photo, so the
    // file lands where the library looks for it.
    touch(QFileInfo(made).fileName(), XMP::emptyPacket().toUtf8());
    setHeadline(made, QStringLiteral("Later"), QDateTime::currentDateTimeUtc().addSecs(-60));
    EXPECT_EQ(grid.cell(0).labels, QStringList{"Later"});
}

TEST_F(MainControllerDataSource, OptionTagCoversTheSelectionAndTheClickedCell)
{
    // A and B start tagged, C and D do not. The stem is wrapped in QByteArray because == on two
    // char pointers would compare addresses, not text.
    for (const char *stem : {"A", "B", "C", "D"})
        raw(stem, {.tagged = QByteArray(stem) == "A" || QByteArray(stem) == "B"});
    show(open());
    ASSERT_EQ(controller.sheetDataSource().numberOfItems(), 4);
    grid.setSelection({0, 1, 2});
    // Cell 3 lies outside the selection, and the argument stands for the Option key. With tags
    // mixed, the first click tags all four photos; the second finds them all tagged and clears
    // them.
    grid.cell(3).onTag(true);
    for (int photo = 0; photo < 4; ++photo)
        EXPECT_TRUE(controller.library()->photos().at(photo).isTagged()) << photo;
    grid.cell(3).onTag(true);
    for (int photo = 0; photo < 4; ++photo)
        EXPECT_FALSE(controller.library()->photos().at(photo).isTagged()) << photo;
}

TEST_F(MainControllerDataSource, CellNameAndMarks)
{
    touch(QStringLiteral("IMG_0101.CR3"));
    Fixtures::writeJpeg(folder(), "IMG_0101.jpg");
    Fixtures::writeJpeg(folder(), "IMG_0102.jpg");
    show(open());
    // Three files make two cells, because the RAW and the JPEG of the same name share one.
    ASSERT_EQ(controller.sheetDataSource().numberOfItems(), 2);
    const QString second = controller.library()->photos().at(indexOf(*controller.library(), "IMG_0102.jpg")).url();
    Defaults::standard().setValue(QStringLiteral("transferredPaths"), QStringList{second});
    controller.sheetDataSource().sentToLiveRequests().insert(second);
    const QList<int> visible = controller.library()->visible();
    // indexOf gives the photo's index in the library, while the grid wants a position, so the
    // index is looked up in the visible order.
    const PMCellView pair = grid.cell(int(visible.indexOf(indexOf(*controller.library(), "IMG_0101.CR3"))));
    const PMCellView single = grid.cell(int(visible.indexOf(indexOf(*controller.library(), "IMG_0102.jpg"))));
    EXPECT_EQ(pair.name, "IMG_0101.CR3 + JPG");
    EXPECT_FALSE(pair.duration.has_value());
    EXPECT_FALSE(pair.transferred);
    EXPECT_FALSE(pair.sent);
    EXPECT_EQ(single.name, "IMG_0102.jpg");
    EXPECT_TRUE(single.transferred);
    EXPECT_TRUE(single.sent);
    // TearDown clears the labels alone, so this setting is removed here.
    Defaults::standard().remove(QStringLiteral("transferredPaths"));
}

// A RAW file holding no preview says so in its cell, which would otherwise stay a grey
// box that reads as a picture still loading; the JPEG beside it shows its picture.
TEST_F(MainControllerDataSource, ARawFileWithoutAPreviewSaysSoInItsCell)
{
    raw(QStringLiteral("IMG_0101"));
    Fixtures::writeJpeg(folder(), QStringLiteral("IMG_0102.JPG"));
    show(open());
    const QStringList names = shownNames(*controller.library());
    const int rawItem = int(names.indexOf(QStringLiteral("IMG_0101.CR3")));
    const int jpegItem = int(names.indexOf(QStringLiteral("IMG_0102.JPG")));
    ASSERT_GE(rawItem, 0);
    ASSERT_GE(jpegItem, 0);

    // Pictures arrive some time after the cell is first asked for, so both cells are fetched again
    // until the RAW has its note and the JPEG its picture.
    ASSERT_TRUE(Wait::until([&] { return grid.cell(rawItem).noPicture && !grid.cell(jpegItem).picture.isNull(); }));
    EXPECT_FALSE(grid.cell(jpegItem).noPicture);

    // The note is painted where the picture would be.
    const auto painted = [](const PMCellView &cell) {
        QImage image(cell.size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        cell.paint(painter);
        // Cropped to the picture area, so a note painted elsewhere in the cell would not count.
        return image.copy(cell.pictureArea().toRect());
    };
    // The two cells differ in this one flag, so any difference between the images comes from the
    // note.
    PMCellView withNote = grid.cell(rawItem);
    PMCellView plain = withNote;
    plain.noPicture = false;
    EXPECT_NE(painted(withNote), painted(plain));
}
