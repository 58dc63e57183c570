#include "Korvelo/Common/Windows/AfterModal.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Lives on the modal window: its hiding, or its end when it is deleted unhidden, hands
// the work back to the event loop, which runs it once the modal's own loop has returned.
class ModalGone : public QObject
{
public:
    ModalGone(QWidget *modal, QObject *context, std::function<void()> work)
        : QObject(modal)
        , m_context(context)
        , m_work(std::move(work))
    {
        modal->installEventFilter(this);
    }

    ~ModalGone() override { handBack(); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            handBack();
            deleteLater();
        }
        return false;
    }

private:
    void handBack()
    {
        if (!m_work || !m_context)
            return;
        QTimer::singleShot(0, m_context, [context = m_context, work = std::exchange(m_work, {})] {
            AfterModal::run(context, work);
        });
    }

    QPointer<QObject> m_context;
    std::function<void()> m_work;
};

} // namespace

namespace AfterModal {

void run(QObject *context, std::function<void()> work)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        work();
        return;
    }
    new ModalGone(modal, context, std::move(work));
}

} // namespace AfterModal
