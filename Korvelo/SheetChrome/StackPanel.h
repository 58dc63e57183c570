#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The strip over the loupe's lower right corner that shows up to nine frames of the
// shown photo's stack, the shown frame lit, with a line saying which frame of how many it
// is; a click on a frame asks the owner to show it. It folds into a tab naming the
// position, and the folded state survives restarts ("stackPanelHidden"). The frames are
// painted, not widgets. Knows nothing of stacks beyond the frames' files and a function
// that gives a thumbnail for one. Hidden while the stack has fewer than two frames.
//
// Thread: main thread only.
class StackPanel : public QWidget
{
    Q_OBJECT

public:
    using ImageFor = std::function<std::optional<QImage>(const QString &file)>;

    // Starts hidden, folded as "stackPanelHidden" says.
    explicit StackPanel(QWidget *parent = nullptr);

    // The owner's call whenever the loupe's photo changes: the stack's frames in order, the
    // index of the one shown (already kept to the last index), whether every frame has
    // been looked at, and where thumbnails come from. The owner then lays the loupe out
    // again, which places the panel at its wanted size.
    void update(const QList<QString> &files, int current, bool seenAll, ImageFor imageFor);
    using QWidget::update;

    // Folded: the tab's fitted size plus 12 by 10. Unfolded: 16 + 80 a frame (at most
    // nine), at least 170, by 96.
    QSize wanted() const;

    // A thumbnail that arrived: shown when its frame is in view and the panel unfolded.
    void updateImage(const QString &file, const std::optional<QImage> &image);

    // The buttons' actions: fold and unfold, stored in "stackPanelHidden".
    void fold();
    void unfold();

    // Called with the index, in the stack, of the frame the user clicked.
    std::function<void(int index)> onSelect;
    // Called after the panel folded or unfolded.
    std::function<void()> onCollapse;

    bool collapsed() const { return m_collapsed; }
    // The stack index of the frame in the first cell.
    int first() const { return m_first; }
    QLabel *label() const { return m_label; }
    QPushButton *hideButton() const { return m_hideButton; }
    QPushButton *tab() const { return m_tab; }
    // Cell i's rectangle in the panel.
    static QRect cellRect(int i);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setCollapsed(bool collapsed);
    void refresh();
    int visibleCells() const;

    bool m_collapsed;
    QLabel *m_label;
    QPushButton *m_hideButton;
    QPushButton *m_tab;
    QList<std::optional<QImage>> m_cells; // the pictures of the visible cells
    QList<QString> m_files;
    int m_current = 0;
    bool m_seenAll = false;
    int m_first = 0;
    ImageFor m_imageFor;
};
