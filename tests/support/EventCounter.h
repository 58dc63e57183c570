#pragma once

#include <QEvent>
#include <QObject>
#include <QSet>

// Counts the events of some types that reach an object (through its event filters, so
// also those its children pass up), letting every event on.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *target, QSet<QEvent::Type> types)
        : m_types(std::move(types))
    {
        target->installEventFilter(this);
    }

    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += m_types.contains(event->type());
        return false;
    }

private:
    QSet<QEvent::Type> m_types;
};
