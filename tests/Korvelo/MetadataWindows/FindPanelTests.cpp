/*
 * Checks the find panel as a pair: FindModel holds the query, the busy state and the report, and
 * FindView shows them and turns clicks and keys back into model changes. Most tests build the
 * model first, then a view on it, act on one side and look at the other. The run itself is a
 * callback on the model, which tests replace to record calls or to set busy and a report. One
 * setting, switchViewKey, outlives a model, so teardown removes it.
 */
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "Korvelo/MetadataWindows/Find/FindView.h"

#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FindPanelTest : public testing::Test
{
protected:
    void TearDown() override
    {
        Defaults::standard().remove(FindModel::switchViewKey);
        Defaults::standard().sync();
    }

    // Matches type and accessible name together, since a name can be shared: Find is both a text
    // field and a button. Gives nullptr when nothing matches, which tests also use to show that a
    // control is absent.
    template<typename Control>
    static Control *control(const QWidget &view, const QString &name)
    {
        for (auto *candidate : view.findChildren<Control *>())
            if (candidate->accessibleName() == name)
                return candidate;
        return nullptr;
    }
    // Looks for a label with this accessible name, whether or not it is visible on screen.
    static bool showsNote(const QWidget &view)
    {
        return control<QLabel>(view, "Nothing ticked: every field, the file name and the words in the photos.") != nullptr;
    }
    // Lists in the order of FindModel::places(), and needs a checkbox in the view for each of
    // those places.
    static QStringList ticked(const QWidget &view)
    {
        QStringList names;
        for (const QString &place : FindModel::places())
            if (control<QCheckBox>(view, place)->isChecked())
                names.append(place);
        return names;
    }
};

} // namespace

TEST_F(FindPanelTest, ReportsReadAsTheRunWritesThem)
{
    struct Case
    {
        const char *name;
        QString text;
        QString expected;
    };
    // The wording is compared exactly. Searching and replacing write "photos" even for one, and
    // searching leaves 12000 ungrouped, while word reading and the finished reports switch between
    // singular and plural; word reading also groups digits, as in 1,204.
    const QList<Case> cases = {
        {"one photo searched", FindModel::searching(1), "Searching 1 photos…"},
        {"many searched, plain", FindModel::searching(12000), "Searching 12000 photos…"},
        {"words of one photo", FindModel::readingWords(1), "Reading the words in 1 photo (only the first time)…"},
        {"words of many, grouped", FindModel::readingWords(1204), "Reading the words in 1,204 photos (only the first time)…"},
        {"progress", FindModel::readingProgress(1025, 2000), "Reading the words in photos: 1,025 of 2,000…"},
        {"one match", FindModel::found(1, 0), "1 match."},
        {"two matches", FindModel::found(2, 0), "2 matches."},
        {"no match", FindModel::found(0, 0), "No matches."},
        {"no match, two unread",
         FindModel::found(0, 2),
         "No matches. (2 photos in a project not read for words yet: run its Find People)"},
        {"a match, one unread", FindModel::found(3, 1), "3 matches. (1 photo in a project not read for words yet: run its Find People)"},
        {"nothing to replace", FindModel::nothingToReplace(), "Nothing to replace."},
        {"replacing one", FindModel::replacing(1), "Replacing in 1 photos…"},
        {"replaced one", FindModel::replaced(1), "Replaced in 1 photo."},
        {"replaced two", FindModel::replaced(2), "Replaced in 2 photos."},
        {"failures", FindModel::notSaved(2, "The disk is full."), "2 couldn't be saved: The disk is full."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST_F(FindPanelTest, TheNoteShowsOnlyWithNothingTicked)
{
    FindModel model(false);
    FindView view(model);
    EXPECT_TRUE(showsNote(view));
    control<QCheckBox>(view, "Headline")->click();
    EXPECT_FALSE(showsNote(view));
    EXPECT_EQ(model.query().fields, QSet<QString>{"Headline"});
    control<QCheckBox>(view, "Headline")->click();
    EXPECT_TRUE(showsNote(view)) << "unticking the last place";
}

TEST_F(FindPanelTest, RegularExpressionsDisableTheWordsPickerAndKeepItsChoice)
{
    FindModel model(false);
    FindView view(model);
    auto *words = view.findChild<QComboBox *>();
    words->setCurrentIndex(2);
    // In Qt setCurrentIndex doesn't emit activated, which stands for a choice by the user, so the
    // test emits it itself.
    emit words->activated(2);
    control<QCheckBox>(view, "Regular expression (grep)")->click();
    EXPECT_FALSE(words->isEnabled());
    control<QCheckBox>(view, "Regular expression (grep)")->click();
    EXPECT_TRUE(words->isEnabled());
    EXPECT_EQ(model.query().words, FindQuery::Words::All);
    EXPECT_EQ(words->currentText(), "All of the words");
}

TEST_F(FindPanelTest, AskingForPlacesOnAnOpenPanelTicksOnlyThoseAndKeepsTheText)
{
    FindModel model(false);
    FindView view(model);
    QTest::keyClicks(control<QLineEdit>(view, "Find"), "Smith");
    control<QCheckBox>(view, "Filename")->click();
    control<QCheckBox>(view, "Case sensitive")->click();
    // Replaces the ticks instead of adding to them: Filename goes and Keywords comes, while the
    // text and the case option stay.
    model.lookOnlyIn({"Keywords"});
    EXPECT_EQ(ticked(view), QStringList{"Keywords"});
    EXPECT_EQ(control<QLineEdit>(view, "Find")->text(), "Smith");
    EXPECT_TRUE(model.query().caseSensitive);
    model.lookOnlyIn(FindModel::metadataPlaces());
    EXPECT_EQ(ticked(view).size(), 14);
    EXPECT_FALSE(ticked(view).contains("Filename"));
}

TEST_F(FindPanelTest, ReturnFindsInBothPanelsOnlyTheButtonReplaces)
{
    for (const bool replacePanel : {false, true}) {
        SCOPED_TRACE(replacePanel ? "Find and Replace" : "Find");
        FindModel model(replacePanel);
        QList<bool> runs;
        // Records the flag of every run: false for a find, true for a replace.
        model.run = [&](FindModel &, bool replace) { runs.append(replace); };
        FindView view(model);
        auto *field = control<QLineEdit>(view, "Find");
        auto *action = control<QPushButton>(view, replacePanel ? "Replace All" : "Find");
        EXPECT_FALSE(action->isEnabled()) << "no text";
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(runs, QList<bool>{false}) << "Return finds even with no text";
        QTest::keyClicks(field, "  ");
        EXPECT_TRUE(action->isEnabled()) << "spaces count as typed";
        model.setBusy(true);
        EXPECT_FALSE(action->isEnabled());
        // Being busy disables the button but doesn't hold Return back: this press adds the second
        // false to the list.
        QTest::keyClick(field, Qt::Key_Return);
        model.setBusy(false);
        action->click();
        // First Return, Return while busy, then the button: false, false, false in the find panel
        // and false, false, true in the replace panel.
        EXPECT_EQ(runs, (QList<bool>{false, false, replacePanel}));
    }
}

TEST_F(FindPanelTest, ShowOnlyTheMatchesIsRememberedAndOnlyInTheFindPanel)
{
    {
        // The first panel is gone before the second is made, so the choice can only pass between
        // them through the stored setting.
        FindModel model(false);
        FindView view(model);
        auto *box = control<QCheckBox>(view, "Show only the matches (View › Selected)");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked()) << "never written";
        box->click();
    }
    EXPECT_EQ(Defaults::standard().boolValue(FindModel::switchViewKey), false);
    FindModel replaceModel(true);
    FindView replaceView(replaceModel);
    EXPECT_EQ(control<QCheckBox>(replaceView, "Show only the matches (View › Selected)"), nullptr);
    EXPECT_FALSE(replaceModel.switchToSelected()) << "the run of Return still narrows as the setting says";
    EXPECT_NE(control<QLineEdit>(replaceView, "Replace with"), nullptr);
}

TEST_F(FindPanelTest, TheReportAndSpinnerFollowTheRun)
{
    FindModel model(false);
    model.run = [](FindModel &running, bool) {
        running.setBusy(true);
        running.setResult(FindModel::searching(1));
    };
    FindView view(model);
    // A child widget of a window that was never shown reports itself as not visible, so the
    // spinner check needs this.
    view.show();
    QTest::keyClicks(control<QLineEdit>(view, "Find"), "x");
    control<QPushButton>(view, "Find")->click();
    EXPECT_NE(control<QLabel>(view, "Searching 1 photos…"), nullptr);
    EXPECT_TRUE(control<QWidget>(view, "Searching")->isVisible());
    model.setResult(FindModel::found(1, 0));
    model.setBusy(false);
    EXPECT_NE(control<QLabel>(view, "1 match."), nullptr);
    EXPECT_FALSE(control<QWidget>(view, "Searching")->isVisible());
}
