/*
 * Drives the sort editor by clicking and typing into controls found by accessible name, then
 * checks what reaches its two callbacks, one for closing and one for saving. The first two tests
 * catch the saved list in the fixture. The last two write raw values under customSorts, read them
 * back through CustomSort::all and store through CustomSort::setAll, which covers damaged data.
 * Each test ends with that key removed and the removal synced.
 */
#include "Korvelo/MetadataWindows/CustomSortsView.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class CustomSortsViewTest : public testing::Test
{
protected:
    // Written before the process's folders go, so no background write races their removal.
    void TearDown() override
    {
        Defaults::standard().remove("customSorts");
        Defaults::standard().sync();
    }

    static QPushButton *button(const CustomSortsView &view, const QString &name)
    {
        for (auto *candidate : view.findChildren<QPushButton *>())
            if (candidate->accessibleName() == name)
                return candidate;
        return nullptr;
    }
    // Gives the matching fields of every row; the tests use the position in this list as the row
    // number.
    static QList<QLineEdit *> fields(const CustomSortsView &view, const QString &name)
    {
        QList<QLineEdit *> found;
        for (auto *field : view.findChildren<QLineEdit *>())
            if (field->accessibleName() == name)
                found.append(field);
        return found;
    }

    // Stays nullopt until save is called, which tells a cancel apart from saving an empty list.
    std::optional<QList<CustomSort>> saved;
    int closed = 0;
    std::function<void()> close = [this] { ++closed; };
    std::function<void(const QList<CustomSort> &)> save = [this](const QList<CustomSort> &sorts) { saved = sorts; };
};

CustomSort sort(const QString &name, const QString &primary, const QString &secondary = {})
{
    CustomSort made;
    made.name = name;
    made.primary = primary;
    made.secondary = secondary;
    return made;
}

} // namespace

TEST_F(CustomSortsViewTest, AnEmptyListOpensWithTheExampleAndCancelStoresNothing)
{
    CustomSortsView view({}, close, save);
    ASSERT_EQ(view.sorts().size(), 1);
    const CustomSort &example = view.sorts().front();
    EXPECT_EQ(std::tie(example.name, example.primary, example.secondary, example.reverseSecondary),
              std::tuple(QString("Aperture"), QString("{f}"), QString("{datesort}{time}"), true));
    EXPECT_EQ(fields(view, "Name").front()->text(), "Aperture");
    button(view, "Cancel")->click();
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_EQ(closed, 1);
}

TEST_F(CustomSortsViewTest, AddStopsAtTenAndSaveDropsBlankRows)
{
    CustomSortsView view({sort("Lens", "{lens}")}, close, save);
    // Starting from one row, the ninth click reaches ten; the button is then disabled and the last
    // three clicks do nothing.
    for (int i = 0; i < 12; ++i)
        button(view, "Add Sort")->click();
    EXPECT_EQ(view.sorts().size(), 10);
    EXPECT_FALSE(button(view, "Add Sort")->isEnabled());
    view.findChildren<QToolButton *>().last()->click();
    EXPECT_TRUE(button(view, "Add Sort")->isEnabled());

    // Row 1 gets a key with a name of spaces, row 2 a name without a key, and row 3 both; the rows
    // after them stay untouched, so only rows 0 and 3 are saved.
    QTest::keyClicks(fields(view, "Name")[1], "  ");
    QTest::keyClicks(fields(view, "Sort by")[1], "{iso}");
    QTest::keyClicks(fields(view, "Name")[2], "No key");
    QTest::keyClicks(fields(view, "Name")[3], " ISO ");
    QTest::keyClicks(fields(view, "Sort by")[3], "{iso}");
    button(view, "Save")->click();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2) << "blank names and empty Sort by are dropped";
    EXPECT_EQ((*saved)[0].name, "Lens");
    EXPECT_EQ((*saved)[1].name, " ISO ") << "stored as typed";
    EXPECT_EQ((*saved)[1].secondary, "") << "Then by may be empty";
    EXPECT_EQ(closed, 1);
}

TEST_F(CustomSortsViewTest, OneDamagedStoredEntryKeepsItsNineNeighbours)
{
    QList<CustomSort> ten;
    QJsonArray stored;
    for (int i = 0; i < 10; ++i) {
        ten.append(sort(QString("Sort %1").arg(i), "{f}"));
        stored.append(ten.last().toJson());
    }
    // toObject returns a copy, so the shortened entry has to be put back into the array. Without
    // reverseSecondary entry 4 no longer decodes, and it alone is left out: ten stored, nine read.
    QJsonObject damaged = stored[4].toObject();
    damaged.remove("reverseSecondary");
    stored[4] = damaged;
    Defaults::standard().setValue("customSorts", QJsonDocument(stored).toJson());
    ten.removeAt(4);

    EXPECT_EQ(CustomSort::all(), ten);
    CustomSortsView view(CustomSort::all(), close, [](const QList<CustomSort> &sorts) { CustomSort::setAll(sorts); });
    button(view, "Save")->click();
    EXPECT_EQ(CustomSort::all(), ten);
}

TEST_F(CustomSortsViewTest, AValueThatDoesNotDecodeAtAllIsSetAsideBeforeItIsReplaced)
{
    Defaults::standard().setValue("customSorts", QByteArray("{not a list"));
    EXPECT_TRUE(CustomSort::all().isEmpty());
    CustomSort::setAll({sort("Lens", "{lens}")});
    EXPECT_EQ(CustomSort::all().size(), 1);
    // The file is read from disk below, so pending writes have to reach it first.
    Defaults::standard().sync();
    QStringList aside;
    const QJsonObject file = QJsonDocument::fromJson(TestFiles::contents(Defaults::standard().filePath())).object();
    // Only the prefix of the set-aside key is fixed here, so the keys are searched for it.
    for (const QString &key : file.keys())
        if (key.startsWith("customSorts.damaged-"))
            aside.append(key);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(Defaults::standard().dataValue(aside[0]), QByteArray("{not a list"));
    // TearDown removes only customSorts, so this key needs its own removal.
    Defaults::standard().remove(aside[0]);
}
