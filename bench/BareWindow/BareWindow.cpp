// The yardstick of the launch benchmark: the barest Qt Widgets program with a window of the
// main window's first size. It appends "window <ns>" (steady clock) to the file named by
// KV_PAINT_MARKS after its first frame went to the screen, as the program does, and ends.
// With --text-and-icon its frame also draws a line of text and a theme icon, as any real
// window's first frame does: what the fonts and the icon theme cost any program. With
// --stay-connected it shows nothing, prints "connected" once it holds its connection to the
// display, and stays until ended: one of the clients a desktop's display always has.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (m_textAndIcon) {
            QPainter painter(this);
            painter.drawText(QPoint(20, 30), QStringLiteral("Korvelo"));
            painter.drawPixmap(QPoint(20, 40), QIcon::fromTheme(QStringLiteral("folder")).pixmap(16, 16));
        }
        if (std::exchange(m_painted, true))
            return;
        // After the event that painted the frame, as the program marks its own.
        QTimer::singleShot(0, this, [] {
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            QFile marks(qEnvironmentVariable("KV_PAINT_MARKS"));
            if (marks.open(QIODevice::WriteOnly | QIODevice::Append))
                marks.write("window " + QByteArray::number(qint64(now.count())) + '\n');
            QCoreApplication::quit();
        });
    }

public:
    explicit BareWindow(bool textAndIcon)
        : m_textAndIcon(textAndIcon)
    {
    }

private:
    const bool m_textAndIcon;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (application.arguments().contains(QStringLiteral("--stay-connected"))) {
        std::puts("connected");
        std::fflush(stdout);
        return application.exec();
    }
    BareWindow window(application.arguments().contains(QStringLiteral("--text-and-icon")));
    window.resize(1400, 900);
    window.show();
    return application.exec();
}
