/*
 * Copies the first two cells of a sheet to the clipboard as files, pastes them twice into the same
 * folder and checks what lies there at the end. The steps are chained by timers because pasteFiles
 * is given no callback: 2 seconds for the sheet, then 4 after each paste. The system clipboard is
 * shared with other programs, so its content is saved before the first step and put back in the
 * last.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

using namespace std::chrono_literals;

namespace {

// Every format the clipboard held with its data, to be put back as it was.
struct SavedClipboard
{
    QList<std::pair<QString, QByteArray>> formats;

    // The bytes are copied out at once, because the QMimeData belongs to the clipboard and can't
    // be kept once its content changes. Formats without data are left out.
    static SavedClipboard now()
    {
        SavedClipboard saved;
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
            for (const QString &format : data->formats())
                if (const QByteArray bytes = data->data(format); !bytes.isEmpty())
                    saved.formats.append({format, bytes});
        return saved;
    }

    void putBack() const
    {
        if (formats.isEmpty()) {
            // Nothing was saved, so clearing is what removes the files this run copied.
            QGuiApplication::clipboard()->clear();
            return;
        }
        // The clipboard takes ownership in setMimeData, so this object must not be deleted here.
        auto *data = new QMimeData;
        for (const auto &[format, bytes] : formats)
            data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

// The names of the files the clipboard holds.
QStringList clipboardNames()
{
    QStringList names;
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                names.append(QFileInfo(url.toLocalFile()).fileName());
    return names;
}

} // namespace

namespace CommandTests {

void pasteTest(Autotest &test, const QString &dest)
{
    const SavedClipboard saved = SavedClipboard::now();
    openUnstacked(test);
    QTimer::singleShot(2s, &test, [&test, dest, saved] {
        if (test.isFinished())
            return;
        test.main.sheetTargets().selectCells({0, 1});
        test.main.folderChanges().copyFiles();
        // Read back from the clipboard instead of from the sheet, so the count below follows what
        // was really copied.
        const QStringList copied = clipboardNames();
        Autotest::print(QStringLiteral("on clipboard: ") + copied.join(QStringLiteral(", ")));
        test.main.folderChanges().pasteFiles(dest);
        QTimer::singleShot(4s, &test, [&test, dest, saved, copied] {
            if (test.isFinished())
                return;
            test.main.folderChanges().pasteFiles(dest);
            QTimer::singleShot(4s, &test, [&test, dest, saved, copied] {
                if (test.isFinished())
                    return;
                // The count holds only for a folder that was empty at the start: two files pasted
                // twice must give 2 × 2 = 4 names.
                QStringList names = QDir(dest).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
                // Hidden entries didn't come from the paste and would upset the count.
                names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
                names.sort();
                const QString line = QStringLiteral("dest now: ") + names.join(QStringLiteral(", "));
                // A paste never replaces a file: the second one adds the files again under
                // new names.
                if (copied.isEmpty() || names.size() != 2 * copied.size())
                    test.finding(line + QStringLiteral("  WRONG"));
                else
                    Autotest::print(line);
                saved.putBack();
                test.finish();
            });
        });
    });
}

} // namespace CommandTests
