// The yardstick of the launch benchmark: the barest Qt Widgets program with a window of the
// main window's first size. It appends "window <ns>" (steady clock) to the file named by
// KV_PAINT_MARKS after its first frame went to the screen, as the program does, and ends.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace {

class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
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

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(1400, 900);
    window.show();
    return application.exec();
}
