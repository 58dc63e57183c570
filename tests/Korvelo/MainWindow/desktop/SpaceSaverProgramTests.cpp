#include "tests/support/AccessibleProgramTest.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SheetCells.h"
#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

// Space Saver in the real program as a screen reader user works it: photos of a sheet of
// RAW and JPEG pairs chosen by handing them to the running program, the window driven
// over AT-SPI, the folder typed into the real folder dialog, the files read from the disk.
namespace {

const QString button = QStringLiteral("push button");
const QString labelRole = QStringLiteral("label");
// Space Saver's choices are cards, checked while chosen.
const QString card = QStringLiteral("check box");

class SpaceSaverProgram : public AccessibleProgramTest
{
protected:
    void SetUp() override
    {
        AccessibleProgramTest::SetUp();
        ASSERT_TRUE(photos.isValid());
        for (int i = 1; i <= 30; ++i) {
            const QString stem = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
            Fixtures::writeRatedRaw(photos.path(), stem + QStringLiteral(".CR2"), 0);
            SpaceSaverJpegs::writePhoto(photos.filePath(stem + QStringLiteral(".JPG")), SpaceSaverJpegs::Layout::s420, 640);
        }
    }

    // The first shown accessible of `role` whose name or text `wanted` accepts.
    static std::optional<AtspiDriver::Accessible> shownWhere(const QString &role,
                                                             const std::function<bool(const AtspiDriver::Accessible &)> &wanted)
    {
        std::optional<AtspiDriver::Accessible> found;
        Wait::until([&] {
            for (const AtspiDriver::Accessible &each : AtspiDriver::shown().value_or(QList<AtspiDriver::Accessible>()))
                if (each.role == role && each.states.contains(QStringLiteral("showing")) && wanted(each))
                    return bool(found = each);
            return false;
        }, patience);
        return found;
    }
    static bool saysSaved()
    {
        return shownWhere(labelRole, [](const AtspiDriver::Accessible &each) { return each.name.endsWith(QStringLiteral(" saved")); })
            .has_value();
    }
    // The save button reads what it will save ("Save 4.1 MB"): pressed by that name.
    static bool pressSave()
    {
        const std::optional<AtspiDriver::Accessible> save = shownWhere(button, [](const AtspiDriver::Accessible &each) {
            return each.name.contains(QStringLiteral("Save")) && each.states.contains(QStringLiteral("enabled"));
        });
        return save && AtspiDriver::press(button, save->name);
    }
    // Hands the ten first pairs to the running program as a file manager does: the
    // sheet shows those photos selected.
    bool selectTen()
    {
        QStringList paths;
        for (int i = 1; i <= 10; ++i)
            paths.append(photos.filePath(QStringLiteral("IMG_%1.CR2").arg(i, 4, 10, QLatin1Char('0'))));
        QProcess second;
        return run.start(second, paths) && ProgramRun::finished(second) && Wait::until([] {
                   return SheetCells::selected().value_or(QStringList()).size() == 10;
               }, patience);
    }
    QHash<QString, QByteArray> everyFile() const
    {
        QHash<QString, QByteArray> files;
        for (const QString &name : QDir(photos.path()).entryList(QDir::Files))
            files.insert(name, TestFiles::contents(photos.filePath(name)));
        return files;
    }

    QTemporaryDir photos;
};

} // namespace

TEST_F(SpaceSaverProgram, TenSelectedPairsSaveIntoCopiesThenOverTheirOriginals)
{
    TmpfsMount smaller(64 * 1024 * 1024);
    if (!smaller.isMounted())
        GTEST_SKIP() << smaller.reason().toStdString();
    const QHash<QString, QByteArray> before = everyFile();
    ASSERT_TRUE(run.start(program, {photos.path()}));
    ASSERT_TRUE(Wait::until([] { return !SheetCells::read().value_or(QList<SheetCells::Cell>()).isEmpty(); }, patience));
    ASSERT_TRUE(selectTen());

    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("menu item"), QStringLiteral("Selected Photos...")));
    const std::optional<AtspiDriver::Accessible> count = shownWhere(labelRole, [](const AtspiDriver::Accessible &each) {
        return each.name == QLatin1String("Photos in the batch") && !each.text.isEmpty();
    });
    ASSERT_TRUE(count) << everythingShown();
    EXPECT_TRUE(count->text.startsWith(QStringLiteral("10 JPEGs · "))) << count->text.toStdString();
    EXPECT_TRUE(count->text.endsWith(QStringLiteral(" MB · 10 other files left alone"))) << count->text.toStdString();
    EXPECT_TRUE(isIn(card, QStringLiteral("Auto"), QStringLiteral("checked")));

    // The folder typed into the real folder dialog, as a user does.
    ASSERT_TRUE(AtspiDriver::click(button, QStringLiteral("Choose folder")));
    ASSERT_TRUE(shows(button, QStringLiteral("Choose"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::typeKeys(smaller.path()));
    ASSERT_TRUE(AtspiDriver::press(button, QStringLiteral("Choose")));
    ASSERT_TRUE(isIn(card, QStringLiteral("Export resized to"), QStringLiteral("checked")));
    ASSERT_TRUE(pressSave()) << everythingShown();
    ASSERT_TRUE(saysSaved()) << everythingShown();
    EXPECT_TRUE(shows(button, QStringLiteral("Show in File Manager")));
    EXPECT_EQ(QDir(smaller.path()).entryList(QDir::Files).size(), 10);
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_LT(QFileInfo(smaller.filePath(name)).size(), before.value(name).size()) << name.toStdString();
    }
    EXPECT_EQ(everyFile(), before) << "copies leave the originals as they were";
    ASSERT_TRUE(AtspiDriver::press(button, QStringLiteral("Done")));
    ASSERT_TRUE(selectTen());

    // Again over the originals: the ten JPEGs rewritten, nothing else touched.
    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("menu item"), QStringLiteral("Selected Photos...")));
    ASSERT_TRUE(shownWhere(card, [](const AtspiDriver::Accessible &each) { return each.name == QLatin1String("Resize originals"); }));
    ASSERT_TRUE(AtspiDriver::press(card, QStringLiteral("Resize originals")));
    ASSERT_TRUE(shownWhere(card, [](const AtspiDriver::Accessible &each) {
        return each.name == QLatin1String("Resize originals") && each.states.contains(QStringLiteral("checked"));
    }));
    ASSERT_TRUE(pressSave()) << everythingShown();
    ASSERT_TRUE(saysSaved()) << everythingShown();
    const QHash<QString, QByteArray> after = everyFile();
    for (int i = 1; i <= 30; ++i) {
        const QString stem = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(after.value(stem + QStringLiteral(".CR2")), before.value(stem + QStringLiteral(".CR2")));
        if (i <= 10)
            EXPECT_LT(after.value(stem + QStringLiteral(".JPG")).size(), before.value(stem + QStringLiteral(".JPG")).size());
        else
            EXPECT_EQ(after.value(stem + QStringLiteral(".JPG")), before.value(stem + QStringLiteral(".JPG")));
    }
    EXPECT_TRUE(ProgramRun::terminate(program));
}
