#pragma once

#include <QLabel>

// A one-line label that, when narrower than its text, drops the middle of the text for an
// ellipsis, so that both ends stay readable. Its size hint is the whole text's.
//
// Thread: main thread only.
class MiddleElidedLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
