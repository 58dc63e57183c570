#pragma once

#include <QIcon>
#include <QWidget>

class QButtonGroup;
class QToolButton;

// A row of mutually exclusive segments (checkable tool buttons side by side, at most one
// checked), for choices like the pointer's tool or the stack mode.
//
// Thread: main thread only.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(const QString &name, QWidget *parent = nullptr);

    // Adds a segment showing `label` (or `icon` where it has one); `description` names it
    // to screen readers.
    void addSegment(const QString &label, const QIcon &icon, const QString &description);
    int count() const;
    QToolButton *segment(int index) const;

    int selectedSegment() const;
    // Checks the segment without reporting it.
    void setSelectedSegment(int index);
    // Leaves no segment checked, for a state none of them names.
    void clearSelection();

signals:
    // The user chose the segment.
    void activated(int index);

private:
    QButtonGroup *m_group;
};
