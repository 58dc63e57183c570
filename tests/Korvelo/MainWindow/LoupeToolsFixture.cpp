/*
 * Builds the sheet that the loupe tool tests work on. showSheet() writes small JPEGs, puts a
 * stacking service in place that returns the wanted groups, and hands the stacked library to the
 * controller and grid. Tests that need a picture of their own call recolour() first. Settings of
 * the loupe tools are removed before and after each test.
 */
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QUndoStack>

namespace {

const QStringList toolKeys = {"zoomPriority", "smartZoom", "cropShiftLocks", "cropPreview", "cropShow",
                              "cropShapeTitle", "cropCustomShapes", "followFace"};

// Padded to three digits, so that names sort in number order: 7 gives IMG_007.JPG.
QString nameOf(int index)
{
    return QStringLiteral("IMG_%1.JPG").arg(index, 3, 10, QLatin1Char('0'));
}

} // namespace

void LoupeToolsTest::SetUp()
{
    LibraryTest::SetUp();
    for (const QString &key : toolKeys)
        Defaults::standard().remove(key);
    // The undo stack is reached through the class and not the fixture's controller, so steps from
    // an earlier test could still be on it.
    MainController::undo().clear();
    controller.setGrid(&grid);
}

void LoupeToolsTest::TearDown()
{
    for (const QString &key : toolKeys)
        Defaults::standard().remove(key);
    LibraryTest::TearDown();
}

void LoupeToolsTest::recolour(int photo, QSize size, const QColor &colour)
{
    Fixtures::JpegFields fields;
    fields.size = size;
    fields.colour = colour;
    Fixtures::writeJpeg(folder(), nameOf(photo), fields);
}

void LoupeToolsTest::showSheet(const QList<int> &stacks, QSize size, const QColor &colour)
{
    // Photos are numbered straight through the stacks: sizes {2, 1} give the groups {0, 1} and
    // {2}.
    int count = 0;
    QList<QList<int>> groups;
    for (const int stack : stacks) {
        QList<int> group;
        for (int member = 0; member < stack; ++member) {
            // A file that recolour() wrote earlier is kept, which is what lets one photo differ
            // from the rest.
            if (!QFile::exists(QDir(folder()).filePath(nameOf(count))))
                recolour(count, size, colour);
            group.append(count++);
        }
        groups.append(group);
    }
    LibraryServices services = fakes();
    services.stacks = [groups](const QList<std::optional<Fingerprints::Entry>> &) { return groups; };
    LibraryServices::setCurrent(services);
    std::shared_ptr<Library> library = open();
    bool ready = false;
    library->onStacksReady = [&ready] { ready = true; };
    library->startStacking();
    ASSERT_TRUE(Wait::until([&ready] { return ready; }));
    // The callback refers to the local `ready`, so it must be gone before this function returns.
    library->onStacksReady = nullptr;
    library->setStacked(true);
    controller.setLibrary(library);
    grid.reloadData();
    ASSERT_EQ(controller.library()->members(), groups);
}

QString LoupeToolsTest::url(int index) const
{
    return QDir(folder()).filePath(nameOf(index));
}
