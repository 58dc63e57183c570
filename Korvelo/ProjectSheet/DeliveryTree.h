#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The editor of an event's delivery collections: the event's own set, its day sets
// labelled with their dates, and the collections of each in delivery order, as a tree of
// rows. It keeps the tree and the delivery text in step: every edit writes the text
// (textEdited), and a text the host replaces is read into the tree unless it already is
// the tree's own.
//
// The text holds one collection per line; "Day N" starts day N's set, and names before
// the first heading sit straight in the event's set.
//
// Thread: main thread only.
class DeliveryTree : public QWidget
{
    Q_OBJECT

public:
    struct Item
    {
        QUuid id;
        QString name; // as typed: may be blank while edited
        bool operator==(const Item &) const = default;
    };

    struct Group
    {
        QUuid id;
        std::optional<qint64> day; // absent for the event's own set
        QList<Item> items;
        bool operator==(const Group &) const = default;
    };

    // The tree of a delivery text, with fresh ids; blank lines and surrounding blanks
    // carry no meaning.
    static QList<Group> parse(const QString &text);
    // The text of a tree in its normal form: headings "Day N", names trimmed, blank
    // names left out.
    static QString text(const QList<Group> &groups);

    explicit DeliveryTree(QWidget *parent = nullptr);

    void setEventSet(const QString &name);
    void setFirstDay(const QDateTime &firstDay);
    void setDays(qint64 days);
    // The host's text: read afresh unless it is the tree's own text already. A text not
    // in its normal form is written back normalised.
    void setText(const QString &text);
    QString currentText() const { return m_text; }
    const QList<Group> &groups() const { return m_groups; }
    // The collection whose name field holds (or is to take) the keyboard focus.
    std::optional<QUuid> focus() const { return m_focus; }

    // A new, empty collection at the end of the group (the event's own set when absent
    // or unknown, made at the front if there is none), taking the focus.
    void add(std::optional<QUuid> group);
    // A new, empty collection right after a named one, taking the focus; nothing for an
    // empty name or unknown ids.
    void insertAfter(QUuid item, QUuid group);
    // The event's own set goes with its last collection; a day set stays.
    void remove(QUuid item, QUuid group);
    // Swaps the collection with its neighbour `step` places away, inside its group.
    void move(QUuid item, QUuid group, int step);
    // A day set numbered one past the highest, with one empty collection taking the focus.
    void addDay();
    void removeDay(QUuid group);

signals:
    // The tree's text changed by an edit here.
    void textEdited(const QString &text);

private:
    Group *groupById(QUuid id);
    // After an edit of the tree's shape: new rows, and the text written.
    void reshaped();
    void writeText();
    void rebuildRows();
    QWidget *eventRow();
    QWidget *dayRow(const Group &group);
    QWidget *collectionRow(const Group &group, qsizetype position, int depth);
    QWidget *addRow(const QString &title, int depth, const std::function<void()> &action);

    QString m_text;
    QList<Group> m_groups;
    std::optional<QUuid> m_focus;
    QString m_eventSet;
    QDateTime m_firstDay = QDateTime::currentDateTime();
    qint64 m_days = 1;
    QVBoxLayout *m_column;
    QWidget *m_rows = nullptr;
};
