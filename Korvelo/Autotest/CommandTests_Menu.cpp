/*
 * Runs the rating commands, undo, redo, rotation and the photo menu on an open sheet and compares
 * the stars or the orientation with what each step should leave. The steps run straight through,
 * each starting from the stars and selection the one before left behind. After a pause, a second
 * pass reads a rating back from a sidecar on disk. A wrong result becomes a finding but doesn't
 * stop the steps after it.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/MainWindow/PhotoRotation.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QUndoStack>

#include <memory>

using namespace std::chrono_literals;

namespace {

class MenuRun
{
public:
    MenuRun(Autotest &test)
        : m_test(test)
        , m_main(test.main)
    {
    }

    // Three photos starting at 012 should read 012 after the blocked key, 333 after the menu, 012
    // after undo, 333 after redo and 533 after key 5 on the first cell.
    void steps()
    {
        const QString start = ratings();
        line(QStringLiteral("start:"), start);

        m_main.sheetTargets().selectAll();
        rateByKey(3);
        const QString blocked = ratings();
        // Every photo showing is selected: a key must not change them all at once.
        check(QStringLiteral("key 3, all sel:"), blocked + QStringLiteral("  (unchanged = blocked)"), blocked == start);

        // The same rating and selection as the key just tried, but passed as coming from the menu,
        // which a full selection must not block.
        m_main.cullKeys().setRating(3, false);
        // start has one digit for each entry, so its length is the number of entries.
        const QString all3 = QString(start.size(), u'3');
        check(QStringLiteral("menu 3 Stars:"), ratings(), ratings() == all3);

        MainController::undo().undo();
        // Read after the undo, when there is a step to redo. It is only shown in the line, not
        // checked.
        const QString redoText = MainController::undo().redoText();
        check(QStringLiteral("undo:"),
              ratings() + QStringLiteral("  menu says: Redo") + (redoText.isEmpty() ? QString() : u' ' + redoText),
              ratings() == start);

        MainController::undo().redo();
        check(QStringLiteral("redo:"), ratings(), ratings() == all3);

        m_main.sheetTargets().selectCells({0});
        rateByKey(5);
        check(QStringLiteral("key 5, one sel:"), ratings(), ratings() == u'5' + all3.mid(1));

        rotate();
        photoMenu();
    }

    // After the sidecar writes had their time.
    void sidecar()
    {
        // The entry at index 1 is the sheet's second. Key 5 changed only the first, so this one
        // should still have the 3 stars of the redo.
        const std::shared_ptr<Library> &library = m_main.library();
        QFile file(library->photos().at(library->members().at(1).first()).sidecar());
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        // XMP may hold a simple value as an attribute or as an element, so both forms are tried. A
        // file that can't be opened gives empty text and ends as "none".
        QRegularExpressionMatch found = QRegularExpression(QStringLiteral("xmp:Rating=\"[0-9]\"")).match(text);
        if (!found.hasMatch())
            found = QRegularExpression(QStringLiteral("<xmp:Rating>[0-9]")).match(text);
        Autotest::print(QStringLiteral("photo 2 sidecar rating: ")
                        + (found.hasMatch() ? found.captured() : QStringLiteral("none")));
    }

private:
    // The stars of every photo in sheet order, one digit each.
    QString ratings() const
    {
        QString text;
        const std::shared_ptr<Library> &library = m_main.library();
        // An entry is a list of photo indexes, and its first photo stands for it.
        for (const QList<int> &entry : library->members())
            text += QString::number(library->photos().at(entry.first()).rating());
        return text;
    }

    static void line(const QString &label, const QString &text)
    {
        Autotest::print(label.leftJustified(18) + text);
    }

    void check(const QString &label, const QString &text, bool holds)
    {
        if (holds)
            line(label, text);
        else
            m_test.finding(label.leftJustified(18) + text + QStringLiteral("  WRONG"));
    }

    void rateByKey(int stars)
    {
        // The flag is up only during this call, so ratings set the menu's way run without it.
        CullKeys::pretendKeyForTest = true;
        m_main.cullKeys().setRating(stars, true);
        CullKeys::pretendKeyForTest = false;
    }

    const Photo &firstPhoto() const
    {
        const std::shared_ptr<Library> &library = m_main.library();
        return library->photos().at(library->members().first().first());
    }

    // The photo's own orientation, or "file" when it takes its file's.
    QString orientation() const
    {
        const std::optional<qint64> number = firstPhoto().orientation();
        return number ? QString::number(*number) : QStringLiteral("file");
    }

    // How the photo is shown: its own orientation, else its file's.
    qint64 shownOrientation() const
    {
        // The argument of value_or is worked out even when the photo has its own orientation, so
        // the file's is looked up on each call.
        return firstPhoto().orientation().value_or(OrientationFiles::ofFile(firstPhoto().url()));
    }

    void rotate()
    {
        const QString before = orientation();
        // Kept beside the text because the two can differ: a photo may go from "file" to 1 and
        // still look the same.
        const qint64 shownBefore = shownOrientation();
        // Turns the selection that steps() left, which is the first cell, the same photo that
        // firstPhoto() reads.
        m_main.photoRotation().rotateSelection(true);
        const QString turned = orientation();
        const qint64 shownTurned = shownOrientation();
        MainController::undo().undo();
        const QString back = orientation();
        // With a file orientation of 1, "file → 6 → undo → 1" passes: the photo is shown as 1
        // before and after, and as 6 in between.
        const QString text = QStringLiteral("rotate: ") + before + QStringLiteral(" → ") + turned
                             + QStringLiteral(" → undo → ") + back;
        // Undo may write the file's own value as the photo's: the same turn on screen.
        if (shownOrientation() == shownBefore && shownTurned != shownBefore)
            Autotest::print(text);
        else
            m_test.finding(text + QStringLiteral("  WRONG"));
    }

    void photoMenu()
    {
        // The caller owns the menu, which is built only to read its titles and is deleted on
        // return.
        const std::unique_ptr<QMenu> menu(m_main.photoMenus().photoMenu());
        QStringList titles;
        for (const QAction *action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("—") : action->text());
        Autotest::print(QStringLiteral("menu: ") + titles.join(QStringLiteral(" | ")));
    }

    Autotest &m_test;
    MainController &m_main;
};

} // namespace

namespace CommandTests {

void menuTest(Autotest &test)
{
    openUnstacked(test);
    QTimer::singleShot(2s, &test, [&test] {
        // The test may have finished during the pause.
        if (test.isFinished())
            return;
        const std::shared_ptr<Library> &library = test.main.library();
        // The key 5 step needs a photo that must stay unchanged, and sidecar() reads the entry at
        // index 1, so one entry isn't enough.
        if (!library || library->members().size() < 2) {
            test.finding(QStringLiteral("menu test: needs a sheet of two photos or more"));
            test.finish();
            return;
        }
        MenuRun(test).steps();
        QTimer::singleShot(2s, &test, [&test] {
            if (test.isFinished() || !test.main.library())
                return;
            // A new MenuRun will do, as it holds just two references and no results of the steps.
            MenuRun(test).sidecar();
            test.finish();
        });
    });
}

} // namespace CommandTests
