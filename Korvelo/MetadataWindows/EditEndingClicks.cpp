#include "Korvelo/MetadataWindows/EditEndingClicks.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

bool isTextBox(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

bool insideTextBox(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (isTextBox(widget))
            return true;
    return false;
}

bool isEditing(const QWidget *focused)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(focused))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(focused))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focused))
        return !plain->isReadOnly();
    return false;
}

} // namespace

EditEndingClicks::EditEndingClicks(QWidget *window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

bool EditEndingClicks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    auto *clicked = static_cast<QWidget *>(watched);
    if (!m_window || clicked->window() != m_window->window() || insideTextBox(clicked))
        return false;
    // After the click has done its own work, as a button's press would.
    QTimer::singleShot(0, this, [this] {
        QWidget *focused = m_window ? m_window->window()->focusWidget() : nullptr;
        if (isEditing(focused))
            focused->clearFocus();
    });
    return false;
}
