/*
 * Keeps one row in step with the model through a single entry, setSource(). It stores the source,
 * then showCounts() refreshes the count line and m_unreadable, and showStatus() reads that flag to
 * pick one state for the right-hand end. The status layout is emptied and refilled on each call,
 * so a widget in it lives only until the next setSource(). User input runs the other way: the tick
 * and the context menu call the model and leave the row's own data alone.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMSourceRow.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Drives/DriveIcon.h"
#include "Korvelo/IngestWindow/Shared/GreyPanel.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "Korvelo/IngestWindow/FolderIngest/PMBadge.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int sourceIconSize = 22;

// Sidecars are left out, so the badge speaks of photos and not of files: a plan of 12 copies with
// 2 sidecars among them gives 10.
int photoCopies(const SourcePlan &plan)
{
    return int(std::count_if(plan.copies.cbegin(), plan.copies.cend(),
                             [](const PlannedCopy &copy) { return !SourceCounts::isSidecar(copy.source.url); }));
}

} // namespace

PMSourceRow::PMSourceRow(IngestModel &model, const IngestSource &source, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_tick(new QCheckBox)
    , m_icon(new QLabel)
    , m_name(new QLabel)
    , m_size(new QLabel)
    , m_status(new QHBoxLayout)
{
    m_tick->setAccessibleName(QStringLiteral("Include"));
    connect(m_tick, &QCheckBox::toggled, this, [this](bool on) { m_model.setSourceSelected(m_source.url, on); });
    m_icon->setFixedSize(sourceIconSize, sourceIconSize);
    m_name->setFont(PMFonts::semibold(m_name->font()));
    m_name->setTextFormat(Qt::PlainText);
    m_size->setFont(PMFonts::caption(font()));
    m_size->setForegroundRole(QPalette::PlaceholderText);
    m_status->setSpacing(6);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(m_name);
    texts->addWidget(m_size);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(10, 7, 10, 7);
    line->setSpacing(10);
    line->addWidget(m_tick);
    line->addWidget(m_icon);
    line->addLayout(texts);
    line->addStretch(1);
    line->addSpacing(4);
    line->addLayout(m_status);

    // There is no plan yet, so the row starts without badges; they appear once a later setSource()
    // brings a plan.
    setSource(source, nullptr);
}

void PMSourceRow::setSource(const IngestSource &source, const SourcePlan *plan)
{
    // Must be worked out before m_source is overwritten below. The null test covers a row that has
    // no icon yet; otherwise the icon is fetched again only when the url changes, not at every
    // refresh.
    const bool newDrive = source.url != m_source.url || m_icon->pixmap().isNull();
    m_source = source;
    setAccessibleName(source.name());
    m_name->setText(source.name());
    if (newDrive)
        m_icon->setPixmap(DriveIcon::pixmap(source.url, sourceIconSize, source.isVolume, devicePixelRatioF()));
    {
        // Without the blocker, setChecked() would emit toggled and send the model's own value back
        // to it through setSourceSelected().
        const QSignalBlocker quiet(m_tick);
        m_tick->setChecked(source.selected);
    }
    // Progress also holds the end states, done and failed, so the tick stays locked after the
    // copying for as long as the source carries a progress.
    m_tick->setEnabled(!m_model.isRunning() && !source.progress);
    // The counts go first: showStatus() relies on the m_unreadable set there.
    showCounts();
    showStatus(plan);
}

void PMSourceRow::showCounts()
{
    // No file list means the folder is still being read. The remembered list is forgotten, so the
    // next one is counted afresh. m_unreadable may keep its old value, because showStatus() tests
    // the files before it looks at the flag.
    if (!m_source.files) {
        m_counts.reset();
        m_countedFiles = nullptr;
        m_countedLength = -1;
        m_size->hide();
        return;
    }
    const QList<SourceFile> &files = *m_source.files;
    // Refreshes come often and counting walks the whole list, so it is skipped while buffer and
    // length are the same. Copies of a QList share their buffer, so copying the source into
    // m_source does not by itself cause a recount.
    if (!m_counts || files.constData() != m_countedFiles || files.size() != m_countedLength) {
        m_counts = SourceCounts::of(files);
        m_countedFiles = files.constData();
        m_countedLength = files.size();
        // A folder the scanner could not open reads as empty; say why rather than "0 photos".
        m_unreadable = files.isEmpty() && !QFileInfo(m_source.url).isReadable();
    }
    m_size->setText(m_counts->text());
    m_size->show();
}

void PMSourceRow::showStatus(const SourcePlan *plan)
{
    // The order of the tests matters: a source with progress shows that progress even when its
    // folder can't be read, and a plan shows only for a ticked source without progress. If nothing
    // matches, the status stays empty.
    clearStatus();
    if (!m_source.files)
        showText(tr("Reading\u2026"), QPalette::PlaceholderText);
    else if (m_unreadable && !m_source.progress)
        showText(tr("Can't be read"), SystemColors::red());
    else if (m_source.progress)
        showProgress(*m_source.progress);
    else if (m_source.selected && plan)
        showPlan(*plan);
}

void PMSourceRow::showProgress(const SourceProgress &progress)
{
    using State = SourceProgress::State;
    switch (progress.state) {
    case State::waiting:
    case State::copying:
        m_bar = new QProgressBar;
        m_bar->setAccessibleName(QStringLiteral("Copied"));
        m_bar->setFixedWidth(90);
        m_bar->setTextVisible(false);
        // The bar counts in thousandths: byte counts overflow its int range.
        m_bar->setRange(0, 1000);
        // The floor of 1 avoids dividing by zero when there is nothing to copy. 3 GB done of 4 GB
        // gives 750; the cast cuts off the fraction, so 99.99 % shows as 999 and not as full.
        m_bar->setValue(int(1000.0 * double(progress.bytesDone) / double(std::max<std::int64_t>(progress.bytesTotal, 1))));
        m_status->addWidget(m_bar);
        return;
    case State::backingUp:
        return showText(tr("Backing up"), SystemColors::orange());
    case State::done:
        if (progress.filesTotal == 0)
            return showText(tr("Nothing new"), QPalette::PlaceholderText);
        return showText(tr("Verified"), SystemColors::green());
    case State::failed:
        // Being taken out wins over the failure count, so a removed source shows no number.
        if (progress.removed)
            return showText(tr("Taken out"), SystemColors::orange());
        // Failed backups count too: a source whose backups failed is not "0 failed".
        return showText(tr("%1 failed").arg(GroupedNumber::text(progress.failures.size() + progress.backupFailures.size())),
                        SystemColors::red());
    }
}

void PMSourceRow::showPlan(const SourcePlan &plan)
{
    // A count of zero still gets its badge, in grey; the badge for files already copied is left
    // out at zero.
    const int fresh = photoCopies(plan);
    const QString word = m_model.options().incremental() ? QStringLiteral(" new") : QStringLiteral(" to copy");
    m_status->addWidget(
        new PMBadge(GroupedNumber::text(fresh) + word, fresh > 0 ? SystemColors::green() : SystemColors::grey()));
    if (plan.alreadyCopied >= 1)
        m_status->addWidget(
            new PMBadge(GroupedNumber::text(plan.alreadyCopied) + QStringLiteral(" copied"), SystemColors::grey()));
}

void PMSourceRow::showText(const QString &text, QPalette::ColorRole role)
{
    auto *label = new QLabel(text);
    label->setFont(PMFonts::caption(font()));
    label->setForegroundRole(role);
    label->setAccessibleName(text);
    m_status->addWidget(label);
}

// Lets the other overload build the label, then recolours it. The cast holds because that overload
// appends exactly one QLabel as the last item. The colour goes into WindowText, the role the label
// was just told to draw with.
void PMSourceRow::showText(const QString &text, const QColor &color)
{
    showText(text, QPalette::WindowText);
    auto *label = static_cast<QLabel *>(m_status->itemAt(m_status->count() - 1)->widget());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void PMSourceRow::clearStatus()
{
    // Cleared first so that progressBar() does not hand out a deleted bar.
    m_bar = nullptr;
    // takeAt() passes the item to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here.
    while (QLayoutItem *item = m_status->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QString PMSourceRow::sizeText() const
{
    // isHidden() tells whether the label itself was hidden, unlike isVisible(), which is also
    // false while the window is not on screen.
    return m_size->isHidden() ? QString() : m_size->text();
}

QString PMSourceRow::statusText() const
{
    QStringList parts;
    for (int i = 0; i < m_status->count(); ++i) {
        QWidget *shown = m_status->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(shown))
            parts << label->text();
        else if (auto *bar = qobject_cast<QProgressBar *>(shown))
            parts << QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum());
    }
    return parts.join(QLatin1Char(' '));
}

void PMSourceRow::contextMenuEvent(QContextMenuEvent *event)
{
    // Only a volume without progress offers the menu; for other sources the event ends here.
    if (!m_source.isVolume || m_source.progress)
        return;
    QMenu menu(this);
    menu.addAction(tr("Hide This Drive from Ingest"), this, [this] { m_model.hide(m_source); });
    menu.exec(event->globalPos());
}

void PMSourceRow::paintEvent(QPaintEvent *)
{
    GreyPanel::paint(*this, 9, 0.14);
}
