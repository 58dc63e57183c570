#include "Korvelo/Shell/Launch/PaintMarks.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Shell/Launch/FirstFrame.h"

#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <chrono>

namespace PaintMarks {

namespace {

void append(const QString &file, const char *mark)
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    QFile marks(file);
    if (marks.open(QIODevice::WriteOnly | QIODevice::Append))
        marks.write(QByteArray(mark) + ' ' + QByteArray::number(qint64(now.count())) + '\n');
}

// A paint is handed to the screen when the whole frame is done, after the event that
// painted it: the mark follows from the event loop.
void appendAfterThisFrame(QObject *context, const QString &file, const char *mark)
{
    QTimer::singleShot(0, context, [file, mark] { append(file, mark); });
}

} // namespace

void start(MainController &main)
{
    const QString file = qEnvironmentVariable("KV_PAINT_MARKS");
    if (file.isEmpty())
        return;
    FirstFrame::then(main.window(), [file] { append(file, "window"); });
    if (GridView *grid = main.grid())
        QObject::connect(
            grid, &GridView::screenOfPicturesPainted, grid, [grid, file] { appendAfterThisFrame(grid, file, "thumbnails"); },
            Qt::SingleShotConnection);
}

} // namespace PaintMarks
