#pragma once

#include "Korvelo/Shell/Home/HomeTile.h"

#include <QAbstractButton>

// A Home screen tile: a button drawn as a card with the tile's symbol, title and
// description; the glass card lifted 2 points while the pointer is over it with the
// "newLook" setting on, else a plain translucent card. Clicking runs the tile's action;
// a tile that cannot open its window yet is faded and greyed, its reason in the tool tip.
//
// Thread: main thread only.
class HomeTileView : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HomeTileView(HomeTile tile, QWidget *parent = nullptr);

    const HomeTile &tile() const { return m_tile; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF textRect(const QRectF &card) const;
    qreal titleHeight(const QRectF &text) const;
    void paintGlass(QPainter &painter, const QRectF &card) const;
    void paintPlain(QPainter &painter, const QRectF &card) const;
    void paintWords(QPainter &painter, const QRectF &card, qreal top, bool shadow) const;

    HomeTile m_tile;
    bool m_hover = false;
};
