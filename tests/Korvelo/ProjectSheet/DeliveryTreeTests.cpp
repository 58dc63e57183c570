#include "Korvelo/ProjectSheet/DeliveryTree.h"

#include "tests/support/ScopedTimeZone.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A tree's shape without its ids: "Day 2: a, b" per group, "-" for the event's own set.
QStringList shape(const QList<DeliveryTree::Group> &groups)
{
    QStringList lines;
    for (const DeliveryTree::Group &group : groups) {
        QStringList names;
        for (const DeliveryTree::Item &item : group.items)
            names.append(item.name);
        lines.append((group.day ? QStringLiteral("Day %1").arg(*group.day) : QStringLiteral("-")) + ": "
                     + names.join(", "));
    }
    return lines;
}

struct TextCase
{
    const char *what;
    QString text;
    QStringList groups;
    QString normal;
};

TEST(DeliveryTreeText, ReadsDaySetsAndWritesTheNormalForm)
{
    const QList<TextCase> cases = {
        {"empty", "", {}, ""},
        {"only blanks", "\n \t\n\n", {}, ""},
        {"the event's set, then a day", "Keynote\nDay 1\nCeremony", {"-: Keynote", "Day 1: Ceremony"},
         "Keynote\nDay 1\nCeremony"},
        {"a loose heading", "  day 02  \n\tToasts ", {"Day 2: Toasts"}, "Day 2\nToasts"},
        {"names that look like headings", "Day 3 - Ceremony\nDay 3:\nDay three",
         {"-: Day 3 - Ceremony, Day 3:, Day three"}, "Day 3 - Ceremony\nDay 3:\nDay three"},
        {"a day past 64 bits", "Day 99999999999999999999", {"-: Day 99999999999999999999"}, "Day 99999999999999999999"},
        {"day 0 and the same day twice", "Day 0\nDay 1\nA\nDay 1\nB", {"Day 0: ", "Day 1: A", "Day 1: B"},
         "Day 0\nDay 1\nA\nDay 1\nB"},
        {"DAY3 without a space", "DAY3\nA", {"Day 3: A"}, "Day 3\nA"},
        {"carriage returns stay in names", "Day 1\r\nA\r\n", {"Day 1: A\r"}, "Day 1\nA\r"},
    };
    for (const TextCase &c : cases) {
        const QList<DeliveryTree::Group> groups = DeliveryTree::parse(c.text);
        EXPECT_EQ(shape(groups), c.groups) << c.what;
        EXPECT_EQ(DeliveryTree::text(groups), c.normal) << c.what;
        EXPECT_EQ(DeliveryTree::text(DeliveryTree::parse(c.normal)), c.normal) << c.what << ": the normal form stays";
    }
}

TEST(DeliveryTreeText, WritesTrimmedNamesAndLeavesBlankOnesOut)
{
    using Item = DeliveryTree::Item;
    const QList<DeliveryTree::Group> groups = {
        {QUuid::createUuid(), std::nullopt, {Item{QUuid::createUuid(), "  Getting ready "}, Item{QUuid::createUuid(), "  "}}},
        {QUuid::createUuid(), 2, {}},
        {QUuid::createUuid(), 3, {Item{QUuid::createUuid(), "Day 4"}, Item{QUuid::createUuid(), "Two\nlines"}}},
    };
    const QString text = DeliveryTree::text(groups);
    EXPECT_EQ(text, "Getting ready\nDay 2\nDay 3\nDay 4\nTwo\nlines");
    EXPECT_EQ(shape(DeliveryTree::parse(text)),
              (QStringList{"-: Getting ready", "Day 2: ", "Day 3: ", "Day 4: Two, lines"}))
        << "a collection named like a heading comes back as a day set";
}

class DeliveryTreeEditor : public testing::Test
{
protected:
    DeliveryTreeEditor()
    {
        tree.setEventSet("Gala_14-May-2027");
        tree.setFirstDay(QDate(2027, 5, 14).startOfDay());
        tree.setDays(2);
        QObject::connect(&tree, &DeliveryTree::textEdited, &tree, [this](const QString &text) { bound = text; });
        tree.show();
    }

    void host(const QString &text)
    {
        bound = text;
        tree.setText(text);
    }

    QList<QWidget *> visible(const QString &name) const
    {
        QList<QWidget *> found;
        for (QWidget *widget : tree.findChildren<QWidget *>()) {
            if (widget->accessibleName() == name && widget->isVisibleTo(&tree))
                found.append(widget);
        }
        return found;
    }

    void press(const QString &name, int index = 0)
    {
        const QList<QWidget *> buttons = visible(name);
        ASSERT_GT(buttons.size(), index) << name.toStdString();
        QTest::mouseClick(buttons.at(index), Qt::LeftButton);
    }

    QLineEdit *field(int index) const { return qobject_cast<QLineEdit *>(visible("Collection name").value(index)); }

    QStringList texts(const QString &accessibleName) const
    {
        QStringList shown;
        for (QWidget *widget : visible(accessibleName))
            shown.append(qobject_cast<QLabel *>(widget)->text());
        return shown;
    }

    ScopedTimeZone m_zone{"Europe/London"};
    DeliveryTree tree;
    QString bound;
};

TEST_F(DeliveryTreeEditor, BuildsTheTreeWithButtonsAndKeepsTheTextInStep)
{
    host("");
    EXPECT_EQ(texts("Event's set"), QStringList{"Gala_14-May-2027"});
    EXPECT_EQ(visible("Collection name").size(), 0);

    press("Add a collection straight in the event's set");
    EXPECT_EQ(shape(tree.groups()), QStringList{"-: "});
    EXPECT_EQ(tree.focus(), tree.groups().first().items.first().id);
    EXPECT_EQ(bound, "") << "an unnamed collection isn't in the text";
    QTest::keyClicks(field(0), "Keynote");
    EXPECT_EQ(bound, "Keynote");

    press("Add a Day Set");
    EXPECT_EQ(bound, "Keynote\nDay 1");
    QTest::keyClicks(field(1), "Ceremony");
    QTest::keyClick(field(1), Qt::Key_Return);
    EXPECT_EQ(shape(tree.groups()), (QStringList{"-: Keynote", "Day 1: Ceremony, "}));
    EXPECT_EQ(tree.focus(), tree.groups().at(1).items.at(1).id) << "Return adds a row under and moves there";
    QTest::keyClick(field(2), Qt::Key_Return);
    EXPECT_EQ(tree.groups().at(1).items.size(), 2) << "Return in an empty name adds nothing";
    QTest::keyClicks(field(2), "Speeches");
    EXPECT_EQ(bound, "Keynote\nDay 1\nCeremony\nSpeeches");
    EXPECT_EQ(texts("Collection number"), (QStringList{"01", "01", "02"})) << "numbered afresh in each set";
}

TEST_F(DeliveryTreeEditor, DaySetsAreNumberedPastTheHighestAndWarnAfterTheLastDay)
{
    host("Day 1\nA\nDay 3\nB");
    EXPECT_EQ(texts("After the last day"), QStringList{"after the last day"}) << "day 3 of a 2-day event";
    press("Add a Day Set");
    EXPECT_EQ(shape(tree.groups()), (QStringList{"Day 1: A", "Day 3: B", "Day 4: "}));
    press("Remove Day 3 and its collections");
    EXPECT_EQ(bound, "Day 1\nA\nDay 4");
    press("Add a Day Set");
    EXPECT_EQ(tree.groups().last().day, 5) << "numbers are never reused";
}

TEST_F(DeliveryTreeEditor, RemovingAndMovingCollections)
{
    host("Keynote\nDay 1\nA\nB\nC");
    QList<QAction *> first = visible("Collection name").at(1)->parentWidget()->actions();
    ASSERT_EQ(first.size(), 2);
    EXPECT_FALSE(first.at(0)->isEnabled()) << "Move Up on the first";
    EXPECT_TRUE(first.at(1)->isEnabled());
    first.at(1)->trigger();
    EXPECT_EQ(bound, "Keynote\nDay 1\nB\nA\nC");
    QList<QAction *> last = visible("Collection name").at(3)->parentWidget()->actions();
    EXPECT_FALSE(last.at(1)->isEnabled()) << "Move Down on the last";
    QList<QAction *> single = visible("Collection name").at(0)->parentWidget()->actions();
    EXPECT_FALSE(single.at(0)->isEnabled() || single.at(1)->isEnabled()) << "a set of one moves nowhere";

    press("Remove this collection", 0);
    EXPECT_EQ(shape(tree.groups()), (QStringList{"Day 1: B, A, C"})) << "the event's set goes with its last collection";
    for (int left = 3; left > 0; --left)
        press("Remove this collection", 0);
    EXPECT_EQ(bound, "Day 1") << "a day set stays with its heading";
}

TEST_F(DeliveryTreeEditor, ATextTheHostReplacesIsReadAndNormalised)
{
    host("Day 1\nA");
    const QUuid kept = tree.groups().first().id;
    tree.setText("Day 1\nA");
    EXPECT_EQ(tree.groups().first().id, kept) << "its own text isn't read again";
    QSignalSpy edited(&tree, &DeliveryTree::textEdited);
    host("day 1\n  keynote");
    EXPECT_EQ(shape(tree.groups()), QStringList{"Day 1: keynote"});
    EXPECT_EQ(bound, "Day 1\nkeynote");
    EXPECT_EQ(edited.count(), 1);
}

} // namespace
