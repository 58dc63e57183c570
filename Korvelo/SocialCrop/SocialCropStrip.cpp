/*
 * Scrolls the row of small pictures so that the current photo's cell moves to the middle,
 * following the model's changed signal.
 */
#include "Korvelo/SocialCrop/SocialCropStrip.h"

#include "Korvelo/SocialCrop/CropStripRow.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"

#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>

SocialCropStrip::SocialCropStrip(SocialCropModel &model, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_row(new CropStripRow(model))
{
    setAccessibleName(QStringLiteral("Photo strip"));
    setWidget(m_row);
    setFixedHeight(height);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&m_model, &SocialCropModel::changed, this, &SocialCropStrip::centreCurrent);
}

int SocialCropStrip::centringOffset() const
{
    const QRect cell = m_row->cell(m_model.current());
    // A cell centred at 500 in a viewport 400 wide gives 300. Near the ends the clamp wins, and
    // the cell sits off the middle.
    return std::clamp(cell.center().x() - viewport()->width() / 2, 0, horizontalScrollBar()->maximum());
}

void SocialCropStrip::centreCurrent()
{
    // The signal also comes for placements and arriving pictures; without this test each of those
    // would start another scroll.
    if (m_centred == m_model.current())
        return;
    m_centred = m_model.current();
    auto *scroll = new QPropertyAnimation(horizontalScrollBar(), "value", this);
    scroll->setEndValue(centringOffset());
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}
