/*
 * Drives the code replacement view through its own check boxes, text field and buttons, found by
 * accessible name, and checks both the result shown for a sample and the file list kept in the
 * table. Each test gets a fresh folder, settings store and table and builds its views on that
 * table, so a change made in one view can be read back from the table or from a second view. The
 * tests don't run the event loop, so the view has to bring its rows and result up to date before a
 * call or click returns.
 */
#include "Korvelo/MetadataWindows/CodeReplacementsView.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CodeReplacementsViewTest : public testing::Test
{
protected:
    QString codeFile(const QString &name, const QByteArray &rows)
    {
        const QString path = folder.filePath(name);
        TestFiles::put(path, rows);
        return path;
    }
    // Looked up again on each call, since adding, removing or switching may rebuild the rows. The
    // tests index the result by a file's place in the list, so the boxes must come in list order
    // with no others among them.
    static QList<QCheckBox *> switches(const CodeReplacementsView &view)
    {
        return view.findChildren<QCheckBox *>();
    }
    static QString tried(CodeReplacementsView &view, const QString &sample)
    {
        QLineEdit *field = nullptr;
        for (auto *edit : view.findChildren<QLineEdit *>())
            if (edit->accessibleName() == "Try:")
                field = edit;
        field->setText(sample);
        for (auto *label : view.findChildren<QLabel *>())
            if (label->accessibleName() == "Result")
                return label->text();
        return {};
    }

    QTemporaryDir folder;
    Defaults settings;
    // Built from `settings`, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    CodeReplacements table{settings};
    int closed = 0;
};

} // namespace

TEST_F(CodeReplacementsViewTest, TheLowerFileWinsAndSwitchingItOffShowsTheUpperAtOnce)
{
    const QString upper = codeFile("Upper.txt", "h23\tHotel Upper\n");
    const QString lower = codeFile("Lower.txt", "h23\tHotel Lower\n");
    CodeReplacementsView view(table, [this] { ++closed; }, true);
    EXPECT_EQ(view.trial(), "=code=") << "the initial sample, left as typed without files";
    view.addFiles({upper, lower});
    EXPECT_EQ(tried(view, "at =h23= now"), "at Hotel Lower now");

    // Box 1 is Lower.txt. Only its flag changes and the entry keeps its place, so =h23= falls back
    // to the row in Upper.txt.
    switches(view)[1]->click();
    EXPECT_EQ(table.files(), QList<CodeReplacements::FileEntry>({{upper, true}, {lower, false}}));
    EXPECT_EQ(tried(view, "at =h23= now"), "at Hotel Upper now");
    EXPECT_EQ(tried(view, "=nope="), "=nope=");
    switches(view)[0]->click();
    EXPECT_EQ(tried(view, "=h23="), "=h23=") << "all off: unchanged";

    TestFiles::put(upper, "h23\tHotel Edited\n");
    switches(view)[0]->click();
    for (auto *button : view.findChildren<QPushButton *>())
        if (button->accessibleName() == "Done")
            button->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(tried(view, "=h23="), "Hotel Edited") << "Done reloads first";
}

TEST_F(CodeReplacementsViewTest, TwoOpenViewsNeverUndoEachOthersChanges)
{
    const QString first = codeFile("First.txt", "a\tAlpha\n");
    const QString second = codeFile("Second.txt", "b\tBeta\n");
    table.setFiles({{first, true}});
    CodeReplacementsView panel(table, [] {}, true);
    CodeReplacementsView settingsPage(table, [] {}, false);
    for (auto *button : settingsPage.findChildren<QPushButton *>())
        EXPECT_NE(button->accessibleName(), "Done");

    panel.addFiles({second});
    ASSERT_EQ(switches(settingsPage).size(), 2) << "the other view follows the stored list";
    // A view that wrote back the list it opened with would store First.txt alone here and lose
    // Second.txt.
    switches(settingsPage)[0]->click();
    EXPECT_EQ(table.files(), QList<CodeReplacements::FileEntry>({{first, false}, {second, true}}))
        << "the file added in the panel survives a toggle in the settings page";
    EXPECT_FALSE(switches(panel)[0]->isChecked());

    panel.addFiles({second});
    EXPECT_EQ(table.files().size(), 3) << "a file already listed gets a second row";
    // Taken from the end so that the remaining indexes stay valid: with row 0 gone first, two rows
    // would be left and index 2 would lie past them.
    settingsPage.removeFile(2);
    settingsPage.removeFile(1);
    settingsPage.removeFile(0);
    EXPECT_TRUE(table.files().isEmpty());
    EXPECT_TRUE(settings.contains(CodeReplacements::filesKey)) << "an empty list is stored";
    EXPECT_TRUE(switches(panel).isEmpty());
}

TEST_F(CodeReplacementsViewTest, TheSampleUsesTheChosenDelimiterAndMissingFilesAreSkipped)
{
    // Set before the view is built, since the initial sample takes its marks from the delimiter.
    table.setDelimiter("#");
    table.setFiles({{folder.filePath("Gone.txt"), true}});
    CodeReplacementsView view(table, [] {}, false);
    EXPECT_EQ(view.trial(), "#code#");
    view.reload();
    EXPECT_EQ(tried(view, "#a#"), "#a#");
}

TEST_F(CodeReplacementsViewTest, AddFileAppendsTheChosenFilesAndCancelChangesNothing)
{
    const QString codes = codeFile("Codes.txt", "h23\tHotel 23\n");
    CodeReplacementsView view(table, [] {}, true);
    view.show();
    const auto addFile = [&] {
        for (auto *button : view.findChildren<QPushButton *>())
            if (button->accessibleName() == "Add File")
                button->click();
        return view.findChild<QFileDialog *>();
    };
    QFileDialog *chooser = addFile();
    ASSERT_NE(chooser, nullptr);
    chooser->reject();
    EXPECT_FALSE(settings.contains(CodeReplacements::filesKey)) << "cancelled: nothing stored";

    chooser = addFile();
    chooser->setDirectory(folder.path());
    chooser->selectFile(codes);
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(chooser)->accept(); // as the dialog's own button does
    EXPECT_EQ(table.files(), QList<CodeReplacements::FileEntry>({{codes, true}}));
    EXPECT_EQ(tried(view, "=h23="), "Hotel 23");
}
