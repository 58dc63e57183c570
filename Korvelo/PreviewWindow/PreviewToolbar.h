#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QPushButton;
class QToolButton;
class SegmentedControl;

// The bar across the top of the preview window: stepping, selecting, rotating, the photo
// commands, the layout switch and the swap button on the left; "All Reviewed", Restore and
// Full view on the right. It only builds, paints and places them; what each does is the
// controller's, told through onAction. The window keeps the layout switch in step.
//
// Thread: main thread only.
class PreviewToolbar : public QWidget
{
    Q_OBJECT

public:
    enum class Action {
        Previous,
        Next,
        Select,
        Deselect,
        RotateCCW,
        RotateCW,
        Info,
        Edit,
        Copy,
        Delete,
        Share,
        LayoutChanged, // read the chosen layout from layoutControl()
        Swap,
        Restore,
        FullView,
        AllReviewed,
    };

    explicit PreviewToolbar(QWidget *parent = nullptr);

    std::function<void(Action)> onAction;

    // A symbol button: `title` names it and begins its tool tip, followed by the key in
    // brackets when there is one.
    static QToolButton *button(const QString &symbol, const QString &title, const QString &key, QWidget *parent);

    QToolButton *previous() const { return m_previous; }
    QToolButton *next() const { return m_next; }
    QToolButton *select() const { return m_select; }
    QToolButton *deselect() const { return m_deselect; }
    QToolButton *rotateCCW() const { return m_rotateCCW; }
    QToolButton *rotateCW() const { return m_rotateCW; }
    QToolButton *info() const { return m_info; }
    QToolButton *edit() const { return m_edit; }
    QToolButton *copy() const { return m_copy; }
    QToolButton *remove() const { return m_delete; }
    QToolButton *share() const { return m_share; }
    SegmentedControl *layoutControl() const { return m_layoutControl; }
    QToolButton *swap() const { return m_swap; }
    QToolButton *restore() const { return m_restore; }
    QToolButton *fullView() const { return m_fullView; }
    QPushButton *allReviewed() const { return m_allReviewed; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *addButton(const QString &symbol, const QString &title, const QString &key, Action action);
    void act(Action action);
    void layOut();

    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_select;
    QToolButton *m_deselect;
    QToolButton *m_rotateCCW;
    QToolButton *m_rotateCW;
    QToolButton *m_info;
    QToolButton *m_edit;
    QToolButton *m_copy;
    QToolButton *m_share;
    QToolButton *m_delete;
    SegmentedControl *m_layoutControl;
    QToolButton *m_swap;
    QToolButton *m_restore;
    QToolButton *m_fullView;
    QPushButton *m_allReviewed;
};
