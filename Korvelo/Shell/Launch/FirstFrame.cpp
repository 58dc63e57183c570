#include "Korvelo/Shell/Launch/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace FirstFrame {

namespace {

// One per window, its child, holding the work in the order asked for.
class Waiter : public QObject
{
public:
    explicit Waiter(QWidget *window)
        : QObject(window)
    {
        setObjectName(name());
        window->installEventFilter(this);
    }

    static QString name() { return QStringLiteral("FirstFrameWaiter"); }

    QList<std::function<void()>> work;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        watched->removeEventFilter(this);
        // The frame goes to the screen at the end of the event that paints it.
        QTimer::singleShot(0, watched, [work = std::move(work)] {
            for (const std::function<void()> &step : work)
                step();
        });
        deleteLater();
        return false;
    }
};

} // namespace

void then(QWidget *window, std::function<void()> work)
{
    auto *waiter = window->findChild<Waiter *>(Waiter::name(), Qt::FindDirectChildrenOnly);
    if (!waiter)
        waiter = new Waiter(window);
    waiter->work.append(std::move(work));
}

} // namespace FirstFrame
