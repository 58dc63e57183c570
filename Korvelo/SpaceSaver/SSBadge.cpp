/*
 * Lays out the header shared by Space Saver's windows and fills in the total saved. The fixed
 * parts are built once in the constructor; the total is read from SpaceSaverModel by refresh,
 * which runs at construction, at each showing and whenever a caller asks.
 */
#include "Korvelo/SpaceSaver/SSBadge.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/SpaceSaver/SSStyle.h"
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The text also becomes the accessible name, so a label whose text is a symbol or changes later
// needs its name set again after this call.
QLabel *styled(const QString &text, int points, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    label->setAccessibleName(text);
    return SSStyle::coloured(label, colour);
}

} // namespace

// m_savedRow is declared, and so made, before m_saved, which takes it as its parent.
SSBadge::SSBadge(QWidget *parent)
    : QWidget(parent)
    , m_savedRow(new QWidget(this))
    , m_saved(styled(QString(), 11, QFont::DemiBold, SSStyle::light(), m_savedRow))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel *tile = styled(QStringLiteral("\u2198\u2196"), 14, QFont::DemiBold, Qt::white, this);
    tile->setFixedSize(34, 34);
    tile->setAlignment(Qt::AlignCenter);
    // Replaces the two arrows, which styled has just set as the name, with words a screen reader
    // can speak.
    tile->setAccessibleName(QStringLiteral("Space Saver"));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; color: white;").arg(SSStyle::green().name()));
    row->addWidget(tile);
    auto *title = new QVBoxLayout;
    title->setSpacing(0);
    title->addWidget(styled(QStringLiteral("Space Saver"), 15, QFont::DemiBold, Qt::white, this));
    title->addWidget(FormLabels::secondary(styled(QStringLiteral("by Korvelo"), 9, QFont::Normal, Qt::gray, this)));
    row->addLayout(title);
    row->addStretch(1);
    auto *saved = new QHBoxLayout(m_savedRow);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(4);
    saved->addWidget(FormLabels::secondary(styled(QStringLiteral("Saved so far"), 9, QFont::Normal, Qt::gray, m_savedRow)));
    saved->addWidget(m_saved);
    m_saved->setAccessibleName(QStringLiteral("Saved so far"));
    row->addWidget(m_savedRow);
    refresh();
}

void SSBadge::refresh()
{
    const qint64 total = SpaceSaverModel::savedSoFar();
    m_saved->setText(SpaceSaverModel::mbText(total));
    // Hiding the row takes the caption away together with the number; a total of 0 shows neither.
    m_savedRow->setVisible(total >= 1);
}

void SSBadge::showEvent(QShowEvent *event)
{
    // Read before the base class handles the event, so a run that ended while the window was
    // hidden is counted when it reappears.
    refresh();
    QWidget::showEvent(event);
}
