#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMimeData;

// The right-hand pane of the main window: the sheet's bars stacked from the top (tab bar
// 26 points, then toolbar, time strip, review bar and thumbnail offer bar, 34 points each;
// a hidden or absent bar takes no space), an optional status bar along the bottom, the
// body views (grid, empty sheet, loupe) sharing all the rest but for an optional side pane
// along their right (Content Credentials), which narrows them rather than covering any
// photo. It is also the drop
// target of the contact sheet: local files and folders dropped from outside this window go
// into the open sheet as files or open as folders; what that means is the owner's.
//
// Thread: main thread only.
class SheetContainer : public QWidget
{
    Q_OBJECT

public:
    explicit SheetContainer(QWidget *parent = nullptr);

    // Folders to add to the sheet.
    std::function<void(const QStringList &folders)> onDropFolders;
    // Files dropped on the sheet; answers whether it took them.
    std::function<bool(const QStringList &files)> onDropFiles;

    // Each view set here becomes the container's child, laid over the ones set before.
    void setTabs(QWidget *tabs);
    void setToolbar(QWidget *toolbar);
    void setTimeStrip(QWidget *timeStrip);
    void setReviewBar(QWidget *reviewBar);
    void setOfferBar(QWidget *offerBar);
    void setStatus(QWidget *status);
    void setBody(const QList<QWidget *> &body);
    // `pane`, `width` points wide while shown, at most half the sheet.
    void setSidePane(QWidget *pane, int width);

    QWidget *tabs() const { return m_tabs; }
    QWidget *toolbar() const { return m_toolbar; }
    QWidget *timeStrip() const { return m_timeStrip; }
    QWidget *reviewBar() const { return m_reviewBar; }
    QWidget *offerBar() const { return m_offerBar; }
    QWidget *status() const { return m_status; }
    QWidget *sidePane() const { return m_sidePane; }
    QList<QWidget *> body() const;

    void relayout();
    // Whether a drag of `data` begun by `source` (null: another program) would drop here:
    // it names a local file or folder and does not come from this window.
    bool acceptsDrag(const QMimeData *data, const QObject *source) const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(QPointer<QWidget> &slot, QWidget *view);
    void judge(QDragMoveEvent *event);

    QPointer<QWidget> m_tabs;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_timeStrip;
    QPointer<QWidget> m_reviewBar;
    QPointer<QWidget> m_offerBar;
    QPointer<QWidget> m_status;
    QPointer<QWidget> m_sidePane;
    int m_sidePaneWidth = 0;
    QList<QPointer<QWidget>> m_body;
};
