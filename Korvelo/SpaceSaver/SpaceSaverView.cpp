/*
 * Shows one of three stacked pages over a shared model: the form, the run's progress, the summary.
 * User actions write to the model, and its changed signal leads back to refresh, which picks the
 * page from the model's state and fills it in. The move to the summary is final, as results
 * outrank the other states. Callbacks handed to a run hold the model and the host's action rather
 * than the view, so they can outlive it.
 */
#include "Korvelo/SpaceSaver/SpaceSaverView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/SpaceSaver/SSBadge.h"
#include "Korvelo/SpaceSaver/SSStyle.h"
#include "Korvelo/SpaceSaver/SpaceSaverRing.h"
#include "Korvelo/SpaceSaver/SpaceSaverTexts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

std::optional<QString> folderFromDialog(QWidget *parent, const QString &startIn)
{
    QFileDialog dialog(parent, QStringLiteral("Where should the resized photos go?"), startIn);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // Blocks just the parent's window when there is one on screen to attach to, otherwise the
    // whole application. exec() runs its own event loop, so other events are still handled while
    // the dialog is open.
    dialog.setWindowModality(parent && parent->isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

SpaceSaverView::SpaceSaverView(std::shared_ptr<SpaceSaverModel> model, Action close, Action changedOriginals,
                               QString doneTitle, QWidget *parent)
    : QWidget(parent)
    , chooseFolder(folderFromDialog)
    , m_model(std::move(model))
    , m_close(std::move(close))
    , m_changedOriginals(std::move(changedOriginals))
    , m_doneTitle(std::move(doneTitle))
    , m_badge(new SSBadge)
    , m_states(new QStackedWidget)
{
    setAccessibleName(QStringLiteral("Space Saver"));
    SSStyle::darken(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(m_badge);
    column->addWidget(m_states, 1);
    // The order of adding fixes the page numbers used below: 0 is the form, 1 the progress, and 2
    // the summary, added once there are results. Both pages must exist before the first refresh,
    // which writes to their labels.
    m_states->addWidget(form());
    m_states->addWidget(progress());
    connect(m_model.get(), &SpaceSaverModel::changed, this, &SpaceSaverView::refresh);
    refresh();
}

void SpaceSaverView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The estimate feeds only the form, so showing the window again during or after a run asks for
    // none.
    if (m_states->currentIndex() == 0)
        m_model->refreshEstimate();
}

void SpaceSaverView::refresh()
{
    const SpaceSaverModel &m = *m_model;
    if (m.results()) {
        // The model may signal again after the run; the flag keeps a second summary page from
        // being built.
        if (!m_summaryShown) {
            m_summaryShown = true;
            m_states->addWidget(summary(*m.results()));
            m_states->setCurrentIndex(2);
            m_badge->refresh();
        }
        return;
    }
    // The page is switched before it is filled, because refreshForm asks whether the warning is
    // visible within this view, which is false on a hidden page.
    m_states->setCurrentIndex(m.running() ? 1 : 0);
    if (m.running())
        refreshProgress();
    else
        refreshForm();
}

void SpaceSaverView::setSize(SpaceSaverModel::Size size)
{
    // A click in the limit's field can arrive here both through focus and through the card, so an
    // unchanged size ends here without a new round of signals.
    if (m_model->size == size)
        return;
    m_model->size = size;
    m_model->choicesChanged();
    m_model->refreshEstimate();
}

void SpaceSaverView::pickDestination()
{
    // Without an earlier choice the dialog opens beside the batch: for a root of /photos/trip it
    // starts in /photos.
    const QString startIn = m_model->destination.value_or(QFileInfo(m_model->root()).absolutePath());
    if (const std::optional<QString> chosen = chooseFolder(window(), startIn)) {
        m_model->destination = *chosen;
        // Picking a folder also selects copies, while a cancelled dialog changes neither the
        // folder nor the place.
        m_model->place = SpaceSaverModel::Place::copies;
        m_model->choicesChanged();
    }
}

void SpaceSaverView::save()
{
    if (!m_model->valid())
        return;
    const std::shared_ptr<SpaceSaverModel> model = m_model;
    const Action changed = m_changedOriginals;
    // Captures the model and a copy of the action, not this, so the host still hears of changed
    // originals when the view is gone before the run ends. The call does not look at the results.
    m_model->run([model, changed](const QList<SpaceSaver::Result> &) {
        if (model->place == SpaceSaverModel::Place::originals && changed)
            changed();
    });
}

QWidget *SpaceSaverView::progress()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setSpacing(24);
    m_ring = new SpaceSaverRing;
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    m_doneCount = FormLabels::label(QStringLiteral("Photos done"), page);
    QFont title = m_doneCount->font();
    title.setPointSizeF(15);
    title.setWeight(QFont::DemiBold);
    m_doneCount->setFont(title);
    m_timeLeft = FormLabels::secondary(FormLabels::label(QStringLiteral("Time left"), page));
    m_last = FormLabels::caption(QStringLiteral("Last photo"), page);
    m_last->setWordWrap(false);
    QPushButton *stop = FormLabels::button(QStringLiteral("Stop"), page);
    // Escape is Cancel's key on the form as well; the two don't clash because Qt ignores shortcuts
    // of widgets on a hidden page.
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    // This is only a request: the page stays until the model reports the end of the run.
    connect(stop, &QPushButton::clicked, this, [this] { m_model->stop(); });
    column->addStretch(1);
    column->addWidget(m_doneCount);
    column->addWidget(m_timeLeft);
    column->addWidget(m_last);
    column->addSpacing(6);
    column->addWidget(stop, 0, Qt::AlignLeft);
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
    return page;
}

void SpaceSaverView::refreshProgress()
{
    const SpaceSaverModel &m = *m_model;
    // At least 1, so that an empty batch gives a fraction of 0 instead of dividing zero by zero.
    const qsizetype total = std::max<qsizetype>(m.jpegs().size(), 1);
    m_ring->setFraction(double(m.done()) / double(total));
    m_ring->setSaved(SpaceSaverModel::mbText(m.savedBytes()));
    m_doneCount->setText(QStringLiteral("%1 of %2").arg(m.done()).arg(m.jpegs().size()));
    const double elapsed = double(m.started().msecsTo(QDateTime::currentDateTimeUtc())) / 1000;
    const QString left = SpaceSaverTexts::timeLeft(elapsed, m.done(), m.jpegs().size());
    m_timeLeft->setText(left);
    m_timeLeft->setVisible(!left.isEmpty());
    if (const std::optional<SpaceSaver::Result> &last = m.last()) {
        // The label shows rich text, so the file name is escaped to keep a "<" in it from being
        // read as markup. The four values go through one arg() call, which replaces them in a
        // single pass; chained calls would also replace a "%2" inside a file name.
        m_last->setText(QStringLiteral("%1  %2 → <span style=\"color:%3\">%4</span>")
                            .arg(QFileInfo(last->source).fileName().toHtmlEscaped(), SpaceSaverModel::mbText(last->before),
                                 SSStyle::light().name(), SpaceSaverModel::mbText(last->after)));
    }
    m_last->setVisible(m.last().has_value());
}
