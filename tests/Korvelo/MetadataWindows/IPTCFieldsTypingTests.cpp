/*
 * Drives key presses through a shown field editor and checks what completions, code replacements,
 * the Tab order and the saved-values menus do to its text. The fixture stores a small field layout
 * and a two-entry codes file before each test, and the tests then seed the field memory or the
 * settings, open an editor, type, and read back text, focus, popup and stored lists. Layout,
 * codes, settings and memory are shared state reached through static calls, not arguments of the
 * editor, so a test changes the editor's behaviour by writing to them. The Template kind adds a
 * set of ticked fields, which typing and menu picks extend.
 */
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "Korvelo/MetadataWindows/SavedValuesSheet.h"
#include "Korvelo/MetadataWindows/SuggestionPopup.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/MetadataWindows/FieldIds.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives each test the same starting point, a stored layout and loaded codes, with helpers that
// open an editor and fetch its widgets by field id.
struct TypingAids : testing::Test
{
    void SetUp() override
    {
        // The order here is the order Tab follows. Country carries false, which hides it, and
        // Headline is the last field, so Tab wraps from there to the caption.
        FieldLayout::store(FieldLayout({{FieldIds::caption, {}, 0, true},
                                        {"City", {}, 0, true},
                                        {"Data Mining", {}, 0, true},
                                        {"Country", {}, 0, false},
                                        {"group:Event", QStringLiteral("Event"), 1, true},
                                        {"Headline", {}, 1, true}}),
                           FieldLayout::Kind::Info);
        // A codes file holds one code per line, with a tab between the code and its text: h stands
        // for Honoré Jones.
        const QString codes = folder.filePath("codes.txt");
        write(codes, "h\tHonoré Jones\nny\tNew York\n");
        CodeReplacements::shared().setFiles({{codes, true}});
        // Loads the file just named, so the codes are known before a test opens its editor.
        CodeReplacements::shared().reload(true);
    }

    // The file is closed and flushed when it goes out of scope, so a caller can hand the path on
    // at once. A failed assertion leaves this helper but does not stop the calling test.
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Shows the editor and waits until its window is active, because the focus checks in the tests
    // mean nothing in an inactive window. The wait uses EXPECT since ASSERT needs a function that
    // returns void.
    std::unique_ptr<IPTCFields> editor(FieldLayout::Kind kind = FieldLayout::Kind::Info)
    {
        auto fields = std::make_unique<IPTCFields>(kind);
        fields->resize(900, 600);
        fields->show();
        fields->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(fields.get()));
        return fields;
    }

    // The cast gives null when the field's editor is another kind of widget: use this for one-line
    // fields and box() for the caption.
    static QLineEdit *line(IPTCFields &fields, const QString &field)
    {
        return qobject_cast<QLineEdit *>(fields.editor(field));
    }
    static QPlainTextEdit *box(IPTCFields &fields, const QString &field)
    {
        return qobject_cast<QPlainTextEdit *>(fields.editor(field));
    }

    // Removed with its files when the test's fixture is destroyed, so no list or codes file
    // carries over.
    QTemporaryDir folder;
};

} // namespace

// Matching ignores case, and accepting appends the rest of the candidate to the typed letters
// instead of replacing them: "jo" plus "hannesburg".
TEST_F(TypingAids, InlineCompletionsContinueWhatWasTyped)
{
    FieldMemory::setSaved("City", {"Johannesburg"});
    FieldMemory::setSaved(FieldIds::caption, {"Amsterdam"});
    auto fields = editor();
    QLineEdit *city = line(*fields, "City");
    city->setFocus();
    QTest::keyClicks(city, "jo");
    EXPECT_TRUE(fields->popup()->isVisible());
    EXPECT_EQ(fields->popup()->inlineText(), "hannesburg");
    QTest::keyClick(city, Qt::Key_Tab);
    EXPECT_EQ(city->text(), "johannesburg") << "the typed letters keep their case";
    EXPECT_EQ(fields->values().value("City"), "johannesburg");
    EXPECT_TRUE(city->hasFocus());
    EXPECT_FALSE(fields->popup()->isVisible());

    // In the caption the completion continues the word at the caret: "Am" is the start of
    // Amsterdam, which leaves "sterdam".
    QPlainTextEdit *words = box(*fields, FieldIds::caption);
    words->setFocus();
    QTest::keyClicks(words, "Flowers in Am");
    EXPECT_EQ(fields->suggestion(FieldIds::caption), "sterdam") << "the whole text matches nothing, its tail does";
    QTest::keyClick(words, Qt::Key_Tab);
    EXPECT_EQ(words->toPlainText(), "Flowers in Amsterdam");

    // With a least length of 3 the two letters "Jo" bring up no popup, although Johannesburg is
    // still saved and would match.
    Defaults::standard().setValue(FieldMemory::lettersKey, 3);
    city->clear();
    QTest::keyClicks(city, "Jo");
    EXPECT_FALSE(fields->popup()->isVisible()) << "shorter than the least letters";
}

// Candidates come from more than the saved values. The word list is read one entry per line with
// surrounding blanks removed, so the suggestion ends at "akesh" without the tab that follows it in
// the file.
TEST_F(TypingAids, AWordListAndCodeTextsAreCandidates)
{
    const QString list = folder.filePath("words.txt");
    write(list, "// places\nManchester\n  Marrakesh\t\n");
    Defaults::standard().setValue(FieldMemory::listFileKey, list);
    auto fields = editor();
    QLineEdit *city = line(*fields, "City");
    city->setFocus();
    QTest::keyClicks(city, "Marr");
    EXPECT_EQ(fields->suggestion("City"), "akesh");
    city->clear();
    // The match is against the code's text, New York, not the code ny, and it runs across the
    // space.
    QTest::keyClicks(city, "New Y");
    EXPECT_EQ(fields->suggestion("City"), "ork") << "a code's text";
}

TEST_F(TypingAids, TheListStyleIsDrivenByTheArrowsAndReturn)
{
    Defaults::standard().setValue(FieldMemory::listStyleKey, true);
    // Ten matching values, two more than the list shows, so that the limit of eight is put to the
    // test.
    QStringList saved;
    for (int n = 1; n <= 10; ++n)
        saved.append(QStringLiteral("Bay %1").arg(n));
    FieldMemory::setSaved(FieldIds::caption, saved);
    auto fields = editor();
    QPlainTextEdit *words = box(*fields, FieldIds::caption);
    words->setFocus();
    QTest::keyClicks(words, "ba");
    ASSERT_EQ(fields->popup()->rows().size(), 8) << "at most eight rows";
    QTest::keyClick(words, Qt::Key_Up);
    EXPECT_EQ(fields->popup()->highlighted(), 0) << "Up on the first row";
    // Nine presses from row 0 would reach row 9; the highlight stops at 7, the last of the eight
    // rows.
    for (int n = 0; n < 9; ++n)
        QTest::keyClick(words, Qt::Key_Down);
    EXPECT_EQ(fields->popup()->highlighted(), 7) << "Down on the last row";
    // One Up from row 7 is row 6, which holds the seventh value, "Bay 7". The typed "ba" keeps its
    // small letter.
    QTest::keyClick(words, Qt::Key_Up);
    QTest::keyClick(words, Qt::Key_Return);
    EXPECT_EQ(words->toPlainText(), "bay 7") << "the highlighted row, no line break";

    words->clear();
    QTest::keyClicks(words, "ba");
    EXPECT_EQ(fields->popup()->highlighted(), 0) << "the next list highlights its first row";
    // Down from the first row highlights "Bay 2". Tab accepts the highlighted row just as Return
    // does.
    QTest::keyClick(words, Qt::Key_Down);
    QTest::keyClick(words, Qt::Key_Tab);
    EXPECT_EQ(words->toPlainText(), "bay 2");

    words->clear();
    QTest::keyClicks(words, "zz");
    QTest::keyClick(words, Qt::Key_Return);
    EXPECT_EQ(words->toPlainText(), "zz\n") << "without matches Return reaches the caption";
    QTest::keyClick(words, Qt::Key_Tab);
    EXPECT_TRUE(line(*fields, "City")->hasFocus()) << "and Tab moves on";
}

// The closing equals sign triggers the replacement in the middle of existing text, and the caret
// must end behind the inserted text, not at the end of the caption.
TEST_F(TypingAids, ACodeClosedMidCaptionLeavesTheCaretAfterItsText)
{
    auto fields = editor();
    QPlainTextEdit *words = box(*fields, FieldIds::caption);
    words->setFocus();
    QTest::keyClicks(words, "By  today");
    QTextCursor cursor = words->textCursor();
    // Position 3 lies between the two spaces. The cursor is a copy, so it takes effect once it is
    // set back on the box.
    cursor.setPosition(3);
    words->setTextCursor(cursor);
    QTest::keyClicks(words, "=h=");
    EXPECT_EQ(words->toPlainText(), "By Honoré Jones today");
    // The code started at 3 and its text has 12 characters, so the caret stands at 15.
    EXPECT_EQ(words->textCursor().position(), 15);
    EXPECT_EQ(fields->values().value(FieldIds::caption), "By Honoré Jones today");

    QTest::keyClicks(words, "=nope=");
    EXPECT_EQ(words->toPlainText(), "By Honoré Jones=nope= today") << "an unknown code stays as typed";
}

// The stops that remain in this layout are the caption, City and Headline, in that order.
TEST_F(TypingAids, TabWrapsAndSkipsDataMiningAndHiddenFields)
{
    auto fields = editor();
    line(*fields, "Headline")->setFocus();
    QTest::keyClick(line(*fields, "Headline"), Qt::Key_Tab);
    EXPECT_TRUE(box(*fields, FieldIds::caption)->hasFocus()) << "Tab on the last field goes to the first";
    QTest::keyClick(box(*fields, FieldIds::caption), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(line(*fields, "Headline")->hasFocus()) << "Shift-Tab on the first goes to the last";
    line(*fields, "City")->setFocus();
    QTest::keyClick(line(*fields, "City"), Qt::Key_Tab);
    EXPECT_TRUE(line(*fields, "Headline")->hasFocus()) << "Data Mining and the hidden Country are passed over";

    box(*fields, FieldIds::caption)->setFocus();
    QTest::keyClick(box(*fields, FieldIds::caption), Qt::Key_Tab, Qt::AltModifier);
    EXPECT_EQ(box(*fields, FieldIds::caption)->toPlainText(), "\t") << "Alt+Tab reaches the caption";
    line(*fields, "City")->setFocus();
    QTest::keyClick(line(*fields, "City"), Qt::Key_Tab, Qt::AltModifier);
    EXPECT_TRUE(line(*fields, "Headline")->hasFocus()) << "elsewhere it acts as Tab";

    // "Op" begins a saved value, so a completion is on offer when Shift-Tab is pressed. The field
    // must still hold just the typed letters, and these are what goes into the recent values.
    FieldMemory::setSaved("Headline", {"Opening night"});
    QTest::keyClicks(line(*fields, "Headline"), "Op");
    QTest::keyClick(line(*fields, "Headline"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(line(*fields, "City")->hasFocus());
    EXPECT_EQ(fields->values().value("Headline"), "Op") << "Shift-Tab never accepts";
    EXPECT_EQ(FieldMemory::recent("Headline"), QStringList{"Op"}) << "leaving remembers";
}

TEST_F(TypingAids, TheValuesMenuOffersSavedAndRecentValues)
{
    auto fields = editor(FieldLayout::Kind::Template);
    // Starts with no field ticked, so that a tick found later comes from the pick.
    fields->setApply(QSet<QString>());
    const auto items = [&](const QString &field) {
        QMenu *menu = fields->valuesMenu(field)->menu();
        // The menu is not popped up in the test, so the signal it gets before showing is sent by
        // hand, and the entries are read after it.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() && action->text().isEmpty() ? QStringLiteral("--") : action->text());
        return texts;
    };
    // Refreshes the menu, then triggers the first entry with this text and leaves at once, so the
    // failure is reached when no entry matched.
    const auto choose = [&](const QString &field, const QString &text) {
        items(field);
        for (QAction *action : fields->valuesMenu(field)->menu()->actions())
            if (action->text() == text)
                return action->trigger();
        FAIL() << text.toStdString();
    };
    FieldMemory::setSaved("City", {"Leeds", "York"});
    // York is both saved and recent, so the menu lists it once, under Saved.
    FieldMemory::remember("City", "York");
    FieldMemory::remember("City", "Hull");
    const struct
    {
        const char *name;
        QString field;
        QStringList items;
    } menus[] = {
        {"saved, then recent not also saved", "City", {"Saved", "Leeds", "York", "Recent", "Hull", "--", "Save This Value", "Edit List…"}},
        {"nothing yet", "Headline", {"Nothing saved or used here yet", "--", "Save This Value", "Edit List…"}},
    };
    for (const auto &menu : menus)
        EXPECT_EQ(items(menu.field), menu.items) << menu.name;

    choose("City", "Hull");
    EXPECT_EQ(line(*fields, "City")->text(), "Hull") << "a pick replaces the whole text";
    EXPECT_TRUE(fields->apply()->contains("City")) << "and ticks the field";
    // Makes Leeds the newest value first; otherwise Hull would already be in front and the pick
    // would prove nothing.
    FieldMemory::remember("City", "Leeds");
    choose("City", "Hull");
    EXPECT_EQ(FieldMemory::recent("City").first(), "Hull") << "the picked value is the newest";

    items("Headline");
    // Entry 2 is "Save This Value", after the note and the separator.
    EXPECT_FALSE(fields->valuesMenu("Headline")->menu()->actions().at(2)->isEnabled()) << "nothing to save";
    line(*fields, "Headline")->setFocus();
    // The blanks around the word are dropped when it is saved.
    QTest::keyClicks(line(*fields, "Headline"), "  Finale ");
    choose("Headline", "Save This Value");
    EXPECT_EQ(FieldMemory::saved("Headline"), QStringList{"Finale"});

    fields->setValues({{FieldIds::caption, "Dancing at the  ball"}});
    QTextCursor cursor = box(*fields, FieldIds::caption)->textCursor();
    // "Dancing at the " has 15 characters, so the caret stands between the two spaces and the
    // picked word needs none of its own.
    cursor.setPosition(15);
    box(*fields, FieldIds::caption)->setTextCursor(cursor);
    FieldMemory::setSaved(FieldIds::caption, {"Grand"});
    choose(FieldIds::caption, "Grand");
    EXPECT_EQ(fields->values().value(FieldIds::caption), "Dancing at the Grand ball") << "inserted at the caret, nothing added";

    choose("City", "Edit List…");
    SavedValuesSheet *sheet = fields->listSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text()->toPlainText(), "Leeds\nYork");
    // Saving trims the lines and drops the blank one but keeps the repeated York.
    sheet->text()->setPlainText("  Leeds \n\nYork\nYork\n");
    sheet->saveButton()->click();
    EXPECT_EQ(FieldMemory::saved("City"), (QStringList{"Leeds", "York", "York"}));
    choose("City", "Edit List…");
    fields->listSheet()->text()->setPlainText("Gone");
    fields->listSheet()->cancelButton()->click();
    EXPECT_EQ(FieldMemory::saved("City"), (QStringList{"Leeds", "York", "York"}));
}

// A field that is emptied gets no tick from it. The ticks are reset before the Backspace, so the
// empty set at the end shows that the key added none.
TEST_F(TypingAids, TypingTicksATemplateFieldAndClearingDoesNot)
{
    auto fields = editor(FieldLayout::Kind::Template);
    fields->setApply(QSet<QString>());
    QLineEdit *city = line(*fields, "City");
    city->setFocus();
    QTest::keyClicks(city, "Y");
    EXPECT_EQ(*fields->apply(), QSet<QString>{"City"});
    fields->setApply(QSet<QString>());
    QTest::keyClick(city, Qt::Key_Backspace);
    EXPECT_TRUE(fields->apply()->isEmpty());
}
