#pragma once

#include <QRect>
#include <QWidget>

class SocialCropModel;

// The row of small pictures inside the crop sheet's strip: one 96 × 72 cell per photo,
// each with its own frame's shade, the current one ringed; a click makes a photo current.
//
// Thread: main thread only.
class CropStripRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize cellSize{96, 72};

    CropStripRow(SocialCropModel &model, QWidget *parent = nullptr);

    // Where the cell of the photo at `index` lies in the row.
    QRect cell(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void paintCell(QPainter &painter, int index) const;

    SocialCropModel &m_model;
};
