#pragma once

#include "Korvelo/Shell/Home/HomeTile.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class HomeTileView;

// The Home screen: "What would you like to do?" over the tiles, on a dark grey ground
// with three coloured glows while "newLook" is on, and the "Show this when Korvelo
// opens" box bound to "showHomeAtLaunch". The tiles flow into as many columns of 290 to
// 330 points as fit a grid at most 1040 points wide.
//
// Thread: main thread only.
class HomeView : public QWidget
{
    Q_OBJECT

public:
    explicit HomeView(const QList<HomeTile> &tiles, QWidget *parent = nullptr);

    QList<HomeTileView *> tiles() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *header();
    QWidget *launchBox();
    void layTiles();

    QList<HomeTileView *> m_tiles;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    int m_columns = 0;
};
