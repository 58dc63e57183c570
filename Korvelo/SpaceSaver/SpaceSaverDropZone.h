#pragma once

#include <QAbstractButton>
#include <QList>
#include <QUrl>

class QLabel;

// Where folders and photos are dropped on Space Saver's drop window: a dashed, rounded
// field that turns green while a drag it would take hovers over it. A click anywhere on
// it, or on its "Choose…" link, asks for the items instead; a drop hands over its URLs in
// the order given. Below the words it can say that the last items held no JPEG.
//
// Main thread only.
class SpaceSaverDropZone : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SpaceSaverDropZone(QWidget *parent = nullptr);

    void setNothing(bool nothing);
    bool hovering() const { return m_hovering; }

signals:
    void dropped(const QList<QUrl> &urls);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHovering(bool hovering);

    QLabel *m_nothing;
    bool m_hovering = false;
};
