#pragma once

#include "Korvelo/SettingsWindow/SettingsPage.h"

#include <QRectF>
#include <QWidget>

class QPainter;

// The rounded tile that stands for a settings page in the sidebar, the search results and
// the page header: the page's symbol in white on a gradient of its tile colour. A symbol
// the icon theme lacks is drawn as the page title's first letter.
class PageTile : public QWidget
{
    Q_OBJECT

public:
    // A tile `side` points square with corner `radius`, the symbol `symbolSize` points.
    PageTile(SettingsPage page, int side, qreal radius, qreal symbolSize, QWidget *parent = nullptr);

    void setPage(SettingsPage page);
    SettingsPage page() const { return m_page; }

    static void paint(QPainter &painter, const QRectF &box, SettingsPage page, qreal radius, qreal symbolSize);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsPage m_page;
    const qreal m_radius;
    const qreal m_symbolSize;
};
