#pragma once

#include <QScrollArea>

class CropStripRow;
class SocialCropModel;

// The crop sheet's strip: the photos' small pictures in a horizontal scroller that keeps
// the current photo in its middle.
//
// Thread: main thread only.
class SocialCropStrip : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int height = 82;

    SocialCropStrip(SocialCropModel &model, QWidget *parent = nullptr);

    CropStripRow &row() const { return *m_row; }
    // The scroll position that puts the current cell in the middle.
    int centringOffset() const;

private:
    void centreCurrent();

    SocialCropModel &m_model;
    CropStripRow *m_row;
    int m_centred = -1;
};
