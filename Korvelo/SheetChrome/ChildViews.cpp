#include "Korvelo/SheetChrome/ChildViews.h"

#include <QEvent>
#include <QWidget>

namespace {

class ShowHideWatch : public QObject
{
public:
    ShowHideWatch(QWidget *child, std::function<void()> relayout)
        : QObject(child)
        , m_relayout(std::move(relayout))
    {
        child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The *ToParent events come with every explicit show and hide, also while the
        // window itself is not on screen.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            m_relayout();
        return false;
    }

private:
    std::function<void()> m_relayout;
};

} // namespace

namespace ChildViews {

void adopt(QWidget *parent, QWidget *child)
{
    // A new parent hides a widget; only one its owner hid on purpose stays hidden.
    const bool hidden = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
    child->setParent(parent);
    child->setVisible(!hidden);
}

void onShowHide(QWidget *child, std::function<void()> relayout)
{
    new ShowHideWatch(child, std::move(relayout));
}

} // namespace ChildViews
