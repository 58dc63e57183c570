#pragma once

#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"

#include <QWidget>

class QMenu;
class QMimeData;
class QToolButton;

// One field or section heading of the metadata field editor while its layout is being
// customised: a handle that drags the item's id as plain text, arrows to move it, a
// preview of its box, the eye that shows or hides it and a "More" menu. Dropping a field
// id on the row asks to move that field before this one. The row only asks; the editor
// changes and stores the layout.
//
// Thread: main thread only.
class FieldEditRow : public QWidget
{
    Q_OBJECT

public:
    FieldEditRow(const FieldLayout::Item &item, QWidget *parent);

    const FieldLayout::Item &item() const { return m_item; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *eyeButton() const { return m_eye; }
    QMenu *moreMenu() const { return m_more; }
    QWidget *handle() const { return m_handle; }
    // Height in points of the box preview.
    int previewHeight() const;
    // The box height in lines the "Box Height" menu ticks.
    int lines() const;

    // What a drag from the handle carries: the id as plain text.
    QMimeData *dragData() const;

    // The first text of a drop, when it carries one.
    static std::optional<QString> droppedId(const QMimeData *data);

signals:
    void stepAsked(int delta);
    void visibilityToggled();
    void renameAsked();
    void toTopAsked();
    void toBottomAsked();
    void otherColumnAsked();
    void linesChosen(int lines);
    // A field id dropped on the row.
    void dropped(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *makeHandle();
    QWidget *makeBody();
    void makeMoreMenu();
    QToolButton *toolButton(const QString &text, const QString &tip);

    FieldLayout::Item m_item;
    QWidget *m_handle = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QToolButton *m_eye = nullptr;
    QMenu *m_more = nullptr;
    QPoint m_pressedAt;
};
