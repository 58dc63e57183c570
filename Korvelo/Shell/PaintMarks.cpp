#include "Korvelo/Shell/PaintMarks.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/MainController.h"

#include <QEvent>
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

class FirstPaint : public QObject
{
public:
    FirstPaint(QObject *watched, QString file)
        : QObject(watched)
        , m_file(std::move(file))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            appendAfterThisFrame(watched, m_file, "window");
            deleteLater();
        }
        return false;
    }

private:
    QString m_file;
};

} // namespace

void start(MainController &main)
{
    const QString file = qEnvironmentVariable("KV_PAINT_MARKS");
    if (file.isEmpty())
        return;
    new FirstPaint(main.window(), file);
    if (GridView *grid = main.grid())
        QObject::connect(
            grid, &GridView::screenOfPicturesPainted, grid, [grid, file] { appendAfterThisFrame(grid, file, "thumbnails"); },
            Qt::SingleShotConnection);
}

} // namespace PaintMarks
