// The People window of the real program as a screen reader user works it over AT-SPI: the
// heads read their names, a name typed on a tile is kept in the project. The people are
// those of photos whose faces the faces file already knows.
#include "Korvelo/PeopleWindow/PersonTileDelegate.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Projects/Project.h"
#include "tests/support/AccessibleProgramTest.h"
#include "tests/support/PeopleFaces.h"

#include <QTemporaryDir>

namespace {

const QString listItem = QStringLiteral("list item");
const QString unnamed = QStringLiteral("Unnamed person");

class PeopleWindowProgram : public AccessibleProgramTest
{
protected:
    void SetUp() override
    {
        AccessibleProgramTest::SetUp();
        if (!FaceDetector::available())
            GTEST_SKIP() << "the face detection model is not installed (scripts/install-deps.sh)";
        project.name = QStringLiteral("Smith Wedding");
        project.folder = root.path();
        project.save();
        PeopleFaces::write(project.folder, PeopleFaces::portraits(3, 3));
    }

    static int count(const QString &role, const QString &name)
    {
        const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
        if (!all)
            return -1;
        return int(std::count_if(all->cbegin(), all->cend(),
                                 [&](const AtspiDriver::Accessible &each) { return each.role == role && each.name == name; }));
    }

    QTemporaryDir root;
    Project project;
};

} // namespace

TEST_F(PeopleWindowProgram, APersonNamedOnTheirTileReadsTheNameAndIsKept)
{
    ASSERT_TRUE(run.start(program, {root.path()}));
    ASSERT_TRUE(pressWhenThere(QStringLiteral("menu item"), QStringLiteral("Find People...")));
    ASSERT_TRUE(Wait::until([&] { return count(listItem, unnamed) == 3; }, patience)) << everythingShown();
    EXPECT_TRUE(shows(QStringLiteral("text"), QStringLiteral("Find a name"))) << everythingShown();

    // A click on the name under the first head opens its field, which takes the keys. The
    // field is the list's editor, which the desktop's tree of accessibles leaves out: it is
    // reached by the pointer, as the name is.
    const std::optional<QRect> tile = AtspiDriver::box(listItem, unnamed);
    ASSERT_TRUE(tile);
    const QRect name = PersonTileDelegate::nameRect(QRect(QPoint(), tile->size())).translated(tile->topLeft());
    ASSERT_TRUE(AtspiDriver::clickAt(name.center()));
    ASSERT_TRUE(AtspiDriver::typeKeys(QStringLiteral("Ana")));
    ASSERT_TRUE(AtspiDriver::pressKey(QStringLiteral("Return")));

    ASSERT_TRUE(Wait::until([&] { return count(listItem, QStringLiteral("Ana")) == 1 && count(listItem, unnamed) == 2; },
                            patience))
        << everythingShown();
    ASSERT_TRUE(ProgramRun::terminate(program));
    EXPECT_EQ(PeopleEdits::load(project.folder).names.values(), QStringList{QStringLiteral("Ana")});
}
