#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A click anywhere in `window` but on a text box ends the text edit under way, so the
// edited value is taken into the form and the arrow keys move between photos again (a
// click on a label or an empty area takes no focus by itself).
class EditEndingClicks : public QObject
{
public:
    explicit EditEndingClicks(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
