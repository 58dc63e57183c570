#include "Korvelo/IngestWindow/Shared/IncrementalPanel.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

IncrementalPanel::IncrementalPanel(IngestModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_toggle(new QCheckBox)
    , m_title(new QLabel)
    , m_detail(new QLabel)
    , m_history(new QCheckBox(tr("Even if moved or deleted since, like Photo Mechanic\u00AE")))
{
    setAccessibleName(tr("Incremental Ingest"));
    m_toggle->setAccessibleName(tr("Incremental Ingest"));
    QFont heading = PMFonts::semibold(m_title->font());
    heading.setPointSizeF(13);
    m_title->setFont(heading);
    // The heading is wider than the narrow column: it takes a second line, not a cut.
    m_title->setWordWrap(true);
    m_detail->setFont(PMFonts::caption(font()));
    m_detail->setWordWrap(true);
    m_history->setFont(PMFonts::caption(font()));
    m_history->setToolTip(tr("Skips every photo Korvelo has ingested before, even if its copy has since been moved or "
                             "deleted. Off: a photo whose copy has gone is copied again, so a deleted copy can't be lost."));
    connect(m_toggle, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setIncremental);
    connect(m_history, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setIncrementalHistory);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addWidget(m_history);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(10);
    line->addWidget(m_toggle, 0, Qt::AlignTop);
    line->addLayout(texts, 1);

    for (auto changed : {&IngestModel::plansChanged, &IngestModel::sourcesChanged, &IngestModel::pmSourceKindChanged})
        connect(&m_model, changed, this, &IncrementalPanel::refresh);
    for (auto changed : {&IngestOptions::incrementalChanged, &IngestOptions::incrementalHistoryChanged})
        connect(&m_model.options(), changed, this, &IncrementalPanel::refresh);
    refresh();
}

QString IncrementalPanel::detail(bool chosen, bool incremental, bool history, const IngestCount &photos, int files, int skipped)
{
    const QString c = GroupedNumber::text(skipped);
    const QString still = history ? QString() : QStringLiteral(" and are still there");
    if (!chosen && !incremental)
        return tr("Every photo is copied, even ones ingested before. They go beside the first copies, never over them.");
    if (!chosen)
        return history ? tr("Skips photos ingested before, wherever their copies are now.")
                       : tr("Skips photos already ingested, as long as that copy is still there.");
    if (!incremental)
        return QStringLiteral("All ") + photos.text()
               + QStringLiteral(" will be copied, including any ingested before. They go beside the first "
                                "copies, never over them.");
    if (files == 0)
        return QStringLiteral("Nothing new: all ") + c + QStringLiteral(" were ingested before") + still
               + QStringLiteral(".");
    if (skipped < 1)
        return photos.text() + QStringLiteral(" to copy; none were ingested before.");
    return photos.text(QStringLiteral("new")) + QStringLiteral(" will be copied. ") + c
           + QStringLiteral(" were ingested before") + still + QStringLiteral(", so they're skipped.");
}

bool IncrementalPanel::chosen() const
{
    const bool cards = m_model.pmSourceKind() == IngestModel::SourceKind::cards;
    for (const IngestSource &source : m_model.sources())
        if (source.selected && source.files && (m_model.projectMode() || source.isVolume == cards))
            return true;
    return false;
}

void IncrementalPanel::refresh()
{
    const bool on = m_model.options().incremental();
    {
        const QSignalBlocker quietToggle(m_toggle);
        const QSignalBlocker quietHistory(m_history);
        m_toggle->setChecked(on);
        m_history->setChecked(m_model.options().incrementalHistory());
    }
    m_title->setText(on ? tr("Incremental Ingest: copy new photos only")
                        : tr("Incremental Ingest is off: everything is copied again"));
    m_detail->setText(detail(chosen(), on, m_model.options().incrementalHistory(), m_model.newPhotos(),
                             m_model.newFiles(), m_model.alreadyCopied()));
    QPalette palette = m_detail->palette();
    palette.setColor(QPalette::WindowText, on ? palette.color(QPalette::PlaceholderText) : SystemColors::orange());
    m_detail->setPalette(palette);
    m_history->setVisible(on);
    update();
}

QString IncrementalPanel::title() const
{
    return m_title->text();
}

QString IncrementalPanel::detailShown() const
{
    return m_detail->text();
}

void IncrementalPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_model.options().setIncremental(!m_model.options().incremental());
}

void IncrementalPanel::paintEvent(QPaintEvent *)
{
    const QColor tint = m_model.options().incremental() ? SystemColors::green() : SystemColors::orange();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    QColor fill = tint;
    fill.setAlphaF(m_model.options().incremental() ? 0.1 : 0.14);
    painter.fillPath(shape, fill);
    QColor edge = tint;
    edge.setAlphaF(0.55);
    painter.strokePath(shape, QPen(edge, 1.5));
}
