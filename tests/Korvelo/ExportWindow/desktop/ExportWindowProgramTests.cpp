#include "tests/support/AccessibleProgramTest.h"
#include "tests/support/ImageFiles.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QTemporaryDir>

// The export window in the real program as a screen reader user works it: opened from the
// File menu, a preset applied, Export pressed, the files found on the disk.
namespace {

// The roles a user presses, types into or chooses from.
const QStringList controlRoles{"push button", "check box",   "radio button", "toggle button", "combo box",
                               "text",        "spin button", "slider",       "list item",     "page tab"};

class ExportWindowProgram : public AccessibleProgramTest
{
protected:
    // Every accessible shown inside the export window, in tree order.
    static QList<AtspiDriver::Accessible> exportWindow()
    {
        QList<AtspiDriver::Accessible> inside;
        bool within = false;
        for (const AtspiDriver::Accessible &each : AtspiDriver::shown().value_or(QList<AtspiDriver::Accessible>())) {
            if (each.role == QLatin1String("dialog") || each.role == QLatin1String("frame"))
                within = each.role == QLatin1String("dialog") && each.name == QLatin1String("Export");
            else if (within && each.states.contains(QStringLiteral("showing")))
                inside.append(each);
        }
        return inside;
    }

    QStringList exported() const
    {
        QStringList made;
        for (QDirIterator files(photos.path(), {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
             files.hasNext();)
            if (const QString path = files.next(); QFileInfo(path).absolutePath() != photos.path())
                made.append(path);
        return made;
    }

    QTemporaryDir photos;
};

} // namespace

TEST_F(ExportWindowProgram, APresetAppliedAndExportedWritesThePhotosEveryControlNamed)
{
    for (const QString name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"})
        ImageFiles::writeJpeg(photos.filePath(name), QSize(600, 400));
    ASSERT_TRUE(run.start(program, {photos.path()}));
    ASSERT_TRUE(Wait::until([] { return AtspiDriver::press(QStringLiteral("menu item"), QStringLiteral("Export...")); }, patience));
    ASSERT_TRUE(shows(QStringLiteral("push button"), QStringLiteral("Export 3 Photos"))) << everythingShown();

    // A preset is chosen with the pointer, as a user does.
    ASSERT_TRUE(Wait::until([] { return AtspiDriver::click(QStringLiteral("list item"), QStringLiteral("Web & social")); }, patience))
        << everythingShown();
    QStringList unnamed;
    for (const AtspiDriver::Accessible &each : exportWindow())
        if (controlRoles.contains(each.role) && each.name.trimmed().isEmpty())
            unnamed.append(each.role);
    EXPECT_EQ(unnamed, QStringList()) << everythingShown();

    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("push button"), QStringLiteral("Export 3 Photos")));
    EXPECT_TRUE(Wait::until([&] { return exported().size() == 3; }, patience)) << exported().join(u'\n').toStdString();
    EXPECT_TRUE(ProgramRun::terminate(program));
    // The job run, remembered for the next window, is the preset's: photos fitted to a box.
    const QVariant job = saved().value(QStringLiteral("exportJob"));
    const QByteArray stored = job.typeId() == QMetaType::QByteArray ? job.toByteArray()
                              : job.typeId() == QMetaType::QString  ? job.toString().toUtf8()
                                                                     : QJsonDocument::fromVariant(job).toJson();
    EXPECT_TRUE(stored.contains("To fit box")) << stored.toStdString();
}
