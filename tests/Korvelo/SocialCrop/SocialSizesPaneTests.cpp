/*
 * Drives the pane that edits the saved crop sizes as a user would, by clicks and key presses, and
 * compares the stored list after each edit. No test calls a save step: an edit is expected in the
 * settings at once. Controls are found by their accessible names, so a change to those names
 * breaks the tests. The last part checks the shape text on its own, without building a pane.
 */
#include "Korvelo/SocialCrop/SocialSizesPane.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SocialSizesPaneTest : public testing::Test
{
protected:
    // With the key removed, the pane starts from the standard list, which the expected lists below
    // are built on.
    void SetUp() override { Defaults::standard().remove(SocialSize::defaultsKey); }
    void TearDown() override { SetUp(); }

    // Every row repeats the same accessible names, so the result has one entry per row. The tests
    // take its order as the order of the rows, with first(), at(1) and last().
    static QList<QWidget *> controls(QWidget &pane, const QString &name)
    {
        QList<QWidget *> found;
        for (QWidget *child : pane.findChildren<QWidget *>())
            if (child->accessibleName() == name)
                found.append(child);
        return found;
    }
};

TEST_F(SocialSizesPaneTest, AddingASizeStoresItAtTheEnd)
{
    SocialSizesPane pane;
    QTest::mouseClick(named<QPushButton>(&pane, QStringLiteral("Add a Size")), Qt::LeftButton);
    QList<SocialSize> expected = SocialSize::standard();
    expected.append(SocialSize{QStringLiteral("New size"), 1080, 1350});
    EXPECT_EQ(SocialSize::saved(), expected);
    const QList<QWidget *> names = controls(pane, QStringLiteral("Name"));
    // The four standard sizes and the new one. Its 1080 × 1350 divides by 270, which gives the 4:5
    // below.
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(qobject_cast<QLineEdit *>(names.last())->text(), "New size");
    EXPECT_EQ(qobject_cast<QLabel *>(controls(pane, QStringLiteral("Shape")).last())->text(), "4:5");
}

TEST_F(SocialSizesPaneTest, ABlankNameLeavesTheStoredListUntilANameIsTypedAgain)
{
    SocialSizesPane pane;
    auto *second = qobject_cast<QLineEdit *>(controls(pane, QStringLiteral("Name")).at(1));
    second->selectAll();
    QTest::keyClick(second, Qt::Key_Delete);
    QList<SocialSize> withoutSecond = SocialSize::standard();
    // A row with a blank name is left out of the stored list, but it stays in the pane with its
    // pixels.
    withoutSecond.removeAt(1);
    EXPECT_EQ(SocialSize::saved(), withoutSecond);
    QTest::keyClicks(second, QStringLiteral("Portrait"));
    // The same field brings the row back at its old position and with its old width and height;
    // only the name differs.
    QList<SocialSize> renamed = SocialSize::standard();
    renamed[1].name = QStringLiteral("Portrait");
    EXPECT_EQ(SocialSize::saved(), renamed);
}

TEST_F(SocialSizesPaneTest, WidthsTakePlainWholeNumbersAndTheShapeFollows)
{
    SocialSizesPane pane;
    auto *width = qobject_cast<QLineEdit *>(controls(pane, QStringLiteral("Width")).first());
    width->selectAll();
    // The comma and the letter are dropped as they are typed, which leaves 1200.
    QTest::keyClicks(width, QStringLiteral("1,2x00"));
    EXPECT_EQ(width->text(), "1200");
    auto *height = qobject_cast<QLineEdit *>(controls(pane, QStringLiteral("Height")).first());
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("628"));
    EXPECT_EQ(qobject_cast<QLabel *>(controls(pane, QStringLiteral("Shape")).first())->text(), "1.91:1");
    // The name stays as it was, although it still says 4:5 and the shape no longer does.
    EXPECT_EQ(SocialSize::saved().first(), (SocialSize{QStringLiteral("Instagram Feed 4:5"), 1200, 628}));
}

TEST_F(SocialSizesPaneTest, TheLastRowCannotBeRemovedAndTheStandardListComesBack)
{
    SocialSize::setSaved({SocialSize{QStringLiteral("One"), 100, 100}, SocialSize{QStringLiteral("Two"), 200, 100}});
    SocialSizesPane pane;
    QList<QWidget *> removes = controls(pane, QStringLiteral("Remove this size"));
    ASSERT_EQ(removes.size(), 2);
    EXPECT_TRUE(removes[0]->isEnabled());
    EXPECT_TRUE(removes[1]->isEnabled());
    QTest::mouseClick(qobject_cast<QToolButton *>(removes[0]), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(SocialSize::saved(), (QList<SocialSize>{SocialSize{QStringLiteral("Two"), 200, 100}}));
    // Looked up afresh, because the earlier list still holds the pointer to the button of the
    // removed row.
    removes = controls(pane, QStringLiteral("Remove this size"));
    ASSERT_EQ(removes.size(), 1);
    // The button of a single remaining row is disabled, so clicking cannot empty the list.
    EXPECT_FALSE(removes[0]->isEnabled());
    QTest::mouseClick(named<QPushButton>(&pane, QStringLiteral("Put Back the Standard Sizes")), Qt::LeftButton);
    EXPECT_EQ(SocialSize::saved(), SocialSize::standard());
    EXPECT_EQ(controls(pane, QStringLiteral("Name")).size(), 4);
}

struct ShapeCase
{
    qint64 width;
    qint64 height;
    const char *shape;
};

class SocialSizeShape : public testing::TestWithParam<ShapeCase>
{
};

// Small whole numbers come from dividing both sides by their common divisor: 1080 × 1920 by 120
// gives 9:16. For 1200 × 628 that would only give 300:157, so the text is the quotient 1.9108 as
// 1.91:1. A side of zero gives an empty text.
TEST_P(SocialSizeShape, SmallWholeNumbersOrARatioToOne)
{
    const ShapeCase &c = GetParam();
    EXPECT_EQ(SocialSizesPane::shape((SocialSize{QStringLiteral("S"), c.width, c.height})), QString::fromUtf8(c.shape));
}

INSTANTIATE_TEST_SUITE_P(Cases, SocialSizeShape,
                         testing::Values(ShapeCase{1080, 1350, "4:5"}, ShapeCase{1080, 1920, "9:16"},
                                         ShapeCase{1080, 1080, "1:1"}, ShapeCase{1080, 1440, "3:4"},
                                         ShapeCase{1200, 628, "1.91:1"}, ShapeCase{0, 1350, ""}));

} // namespace
