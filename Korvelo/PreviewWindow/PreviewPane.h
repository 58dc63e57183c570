#pragma once

#include <QColor>
#include <QWidget>

// One photo pane of the preview window: the current photo or the reference beside it.
// Stands where the loupe view goes, with the loupe view's names for the little the
// window asks of a pane: being the reference pane, the bare look (no bar) and the colour
// behind the picture.
//
// Thread: main thread only.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    bool isReference() const { return m_reference; }
    // The reference pane shows neither stack panel nor zoom control.
    void setReference(bool reference);
    bool bare() const { return m_bare; }
    void setBare(bool bare);
    QColor background() const;
    void setBackground(const QColor &colour);

private:
    bool m_reference = false;
    bool m_bare = false;
};
