#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// The order the zoom key tries its targets in, on the Preview page: one numbered row per
// target with buttons moving it up or down. It keeps no copy of the order: every row is
// drawn from "zoomPriority" as stored (ZoomPriority::order), and it redraws whenever that
// setting changes, from here or elsewhere.
//
// Main thread only.
class ZoomPriorityList : public QWidget
{
    Q_OBJECT

public:
    struct Target
    {
        QString name;
        QString label;
    };
    // "last", "face", "centre" with the words shown for them.
    static const QList<Target> &names();
    // The label of a target name; the bare name for one the table lacks.
    static QString label(const QString &name);

    explicit ZoomPriorityList(QWidget *parent = nullptr);

    QStringList order() const;
    // Moves row `index` by `step` (-1 up, +1 down) and stores the whole order; a move past
    // either end changes nothing.
    void move(int index, int step);

    // The rows' labels as drawn ("1. Where you last zoomed on that photo", ...).
    QStringList rowTexts() const;
    QToolButton *upButton(int row) const { return m_ups.value(row); }
    QToolButton *downButton(int row) const { return m_downs.value(row); }

private:
    void showOrder();
    QString raw() const;

    QVBoxLayout *m_rows;
    QStringList m_texts;
    QList<QToolButton *> m_ups;
    QList<QToolButton *> m_downs;
};
