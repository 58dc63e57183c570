#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QDir>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The text a Mac gives its right arrow key, which the culling keyboard must not take for
// a typed character.
const QString rightArrowText(QChar(0xF703));

} // namespace

void Autotest::pressKey(int key, const QString &text)
{
    const bool loupe = main.place().mode() == MainController::Mode::loupe;
    const QWidget *window = loupe ? static_cast<QWidget *>(main.preview()) : main.window();
    const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    main.cullKeys().handleKey(event, window);
}

void Autotest::keyTest()
{
    main.sheetTabs().open({folder}, false, false, false, false);
    main.sheetToolbarCommands().setStacked(false, false);
    const std::shared_ptr<Library> library = main.library();
    if (!library || library->photos().size() <= 5) {
        finding(QStringLiteral("need 6+ photos"));
        finish();
        return;
    }
    // Keys typed before the files are read would race their reading. The sheet may have
    // been opened again meanwhile: the keys go to the one shown.
    waitFor(
        QStringLiteral("the sheet's sidecars"), {0ms, 300ms},
        [this] { return main.library() && main.library()->isMetadataReady(); }, [this] { cullByKeys(); });
}

void Autotest::cullByKeys()
{
    // A photographer's culling of the first three photos in the loupe, then two in the grid.
    main.previewWiring().showLoupe(0);
    pressKey(Qt::Key_3, QStringLiteral("3"));
    pressKey(Qt::Key_T, QStringLiteral("t"));
    pressKey(Qt::Key_Right, rightArrowText);
    pressKey(Qt::Key_5, QStringLiteral("5"));
    main.cullKeys().setColorClass(2, false);
    pressKey(Qt::Key_Right, rightArrowText);
    pressKey(Qt::Key_0, QStringLiteral("0"));
    pressKey(Qt::Key_T, QStringLiteral("t"));
    pressKey(Qt::Key_T, QStringLiteral("t"));
    pressKey(Qt::Key_Right, rightArrowText);
    main.cullKeys().setColorClass(5, false);
    main.showGrid();
    if (QWidget *focused = main.window()->focusWidget())
        focused->clearFocus();
    if (main.grid())
        main.grid()->setSelection({4, 5});
    pressKey(Qt::Key_2, QStringLiteral("2"));
    pressKey(Qt::Key_Plus, QStringLiteral("+"));

    // What reached the files is what another program will read.
    const std::shared_ptr<Library> library = main.library();
    library->waitForWrites();
    const ColorClasses classes = ColorClasses::current();
    for (const Photo &photo : library->photos().mid(0, 6)) {
        // Where the photo keeps them: a JPEG in its own packet, a RAW file in its sidecar.
        const XMP::Fields fields = XMP::read(IPTC::packet(photo).value_or(QString()), classes);
        print(QStringLiteral("%1: rating %2, colour class %3, tagged %4")
                  .arg(photo.name())
                  .arg(fields.rating)
                  .arg(fields.colorClass)
                  .arg(fields.tagged ? QStringLiteral("true") : QStringLiteral("false")));
    }

    const QDir docs(QDir::current().filePath(QStringLiteral("docs")));
    QTimer::singleShot(1500ms, this, [this, docs] {
        if (isFinished())
            return;
        snapshot(docs.filePath(QStringLiteral("grid.png")), false);
        main.previewWiring().showLoupe(0);
        QTimer::singleShot(1500ms, this, [this, docs] {
            if (isFinished())
                return;
            snapshot(docs.filePath(QStringLiteral("loupe.png")), false);
            print(QStringLiteral("window done"));
            finish();
        });
    });
}

void Autotest::jumpTest()
{
    keepSettings();
    main.sheetTabs().open({folder}, false, false, false, false);
    const std::shared_ptr<Library> library = main.library();
    print(QStringLiteral("opened %1: %2 photos, subfolders %3")
              .arg(library ? library->displayName() : QStringLiteral("-"))
              .arg(library ? library->photos().size() : 0)
              .arg(library && library->isRecursive() ? QStringLiteral("true") : QStringLiteral("false")));
    if (!library || library->visible().size() <= 30) {
        finding(QStringLiteral("needs 30+ photos"));
        finish();
        return;
    }
    main.previewWiring().showLoupe(0);
    for (int i = 0; i < 15; ++i)
        pressKey(Qt::Key_Right, QString());
    // Sixteen moves five seconds apart: a pace the progress line can estimate from.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QDateTime> moves;
    for (int i = 15; i >= 0; --i)
        moves.append(now.addSecs(-5 * i));
    main.cullPace().setMoveTimes(moves);
    main.previewWiring().refreshLoupe();
    bar(QStringLiteral("culled to 16, 5 s each"));
    pressKey(Qt::Key_End, QString());
    bar(QStringLiteral("End"));
    pressKey(Qt::Key_Home, QString());
    bar(QStringLiteral("Home"));
    pressKey(Qt::Key_End, QString());
    pressKey(Qt::Key_Right, QString());
    bar(QStringLiteral("End, then \u2192"));
    finish();
}
