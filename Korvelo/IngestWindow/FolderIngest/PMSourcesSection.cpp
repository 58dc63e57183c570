/*
 * Shows the sources of one kind at a time and gives the same two buttons and switch a different
 * meaning for each kind. User actions call the model or its options; their change signals then run
 * refreshRows() and refreshControls(), which both take their sources from shown(). Rows are
 * matched to sources by url and reused across refreshes, with m_rows as the index and m_listStack
 * as the order on screen.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMSourcesSection.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/Shared/IncrementalPanel.h"
#include "Korvelo/IngestWindow/FolderIngest/PMSourceRow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using SourceKind = IngestModel::SourceKind;

QPushButton *smallButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    QFont small = button->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    button->setFont(small);
    return button;
}

} // namespace

PMSourcesSection::PMSourcesSection(IngestModel &model, IngestModel::FolderChooser &chooseFolder, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_chooseFolder(chooseFolder)
    , m_picker(new QWidget)
    , m_kinds(new QButtonGroup(this))
    , m_list(new QWidget)
    , m_listStack(new QVBoxLayout(m_list))
    , m_placeholder(new QLabel)
    , m_scroll(new QScrollArea)
    , m_first(smallButton(this))
    , m_second(smallButton(this))
    , m_switch(new QCheckBox)
    , m_incremental(new IncrementalPanel(model))
{
    setAccessibleName(tr("Source Paths"));
    auto *segments = new QHBoxLayout(m_picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_picker->setAccessibleName(tr("Kind of source"));
    for (SourceKind kind : {SourceKind::cards, SourceKind::folders}) {
        auto *segment = new QPushButton(kind == SourceKind::cards ? tr("Cards") : tr("Folders or Drives"));
        segment->setCheckable(true);
        segment->setAccessibleName(segment->text());
        // The button's id is the kind's enum value: the handler below casts it back, and
        // kindButton() and refreshControls() look buttons up by it.
        m_kinds->addButton(segment, int(kind));
        segments->addWidget(segment);
    }
    ButtonChoice::onChosen(m_kinds, this, [this](int id) { m_model.setPmSourceKind(SourceKind(id)); });

    m_listStack->setSpacing(6);
    m_listStack->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item, since rows are inserted before it, and so it keeps a short
    // list at the top. It has no widget, which is why rows() passes over it.
    m_listStack->addStretch(1);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setAccessibleName(tr("Sources"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    m_placeholder->setStyleSheet(QStringLiteral("border: 1px dashed palette(placeholder-text); border-radius: 9px;"));
    auto *listArea = new QWidget;
    // One layer shows at a time, the list or the placeholder; the fixed height keeps the controls
    // below from moving when they swap.
    m_layers = new QStackedLayout(listArea);
    m_layers->addWidget(m_scroll);
    m_layers->addWidget(m_placeholder);
    listArea->setFixedHeight(150);

    m_switch->setFont(m_first->font());
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_first);
    buttons->addWidget(m_second);
    buttons->addStretch(1);
    buttons->addWidget(m_switch);
    connect(m_first, &QPushButton::clicked, this, &PMSourcesSection::pressFirst);
    connect(m_second, &QPushButton::clicked, this, &PMSourcesSection::pressSecond);
    // The kind is read at each toggle and not captured, so the one switch writes the option that
    // belongs to the kind shown at that moment.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model.pmSourceKind() == SourceKind::cards)
            m_model.options().setPmAutoIngest(on);
        else
            m_model.options().setLiveIngest(on);
    });

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(listArea);
    stack->addLayout(buttons);
    stack->addWidget(m_incremental);

    // Running is among these because a row's tick is locked while the model runs.
    for (auto changed : {&IngestModel::sourcesChanged, &IngestModel::plansChanged, &IngestModel::pmSourceKindChanged,
                         &IngestModel::runningChanged})
        connect(&m_model, changed, this, &PMSourcesSection::refreshRows);
    // The rows' badges say "new" or "to copy" depending on this option.
    for (auto changed : {&IngestOptions::incrementalChanged})
        connect(&m_model.options(), changed, this, &PMSourcesSection::refreshRows);
    for (auto changed : {&IngestModel::sourcesChanged, &IngestModel::pmSourceKindChanged})
        connect(&m_model, changed, this, &PMSourcesSection::refreshControls);
    for (auto changed : {&IngestOptions::pmAutoIngestChanged, &IngestOptions::liveIngestChanged})
        connect(&m_model.options(), changed, this, &PMSourcesSection::refreshControls);
    // Connecting does not replay earlier signals, so the first fill is done by hand.
    refreshRows();
    refreshControls();
}

QList<IngestSource> PMSourcesSection::shown() const
{
    const bool cards = m_model.pmSourceKind() == SourceKind::cards;
    QList<IngestSource> result;
    for (const IngestSource &source : m_model.sources())
        if (source.isVolume == cards)
            result << source;
    return result;
}

// Null means the source has no plan, and its row then shows no badges. The row reads the plan
// during setSource() and does not keep the pointer.
const SourcePlan *PMSourcesSection::planOf(const QString &url) const
{
    for (const SourcePlan &plan : m_model.plans())
        if (plan.root == url)
            return &plan;
    return nullptr;
}

// Each source takes its old row out of m_rows, or gets a new one, so what remains in m_rows
// afterwards belongs to sources no longer shown. With rows A, B, C and sources C, A, D, the rows C
// and A are reused, D is created, and B is left over and deleted. Reusing rows keeps their icons
// and counts.
void PMSourcesSection::refreshRows()
{
    const QList<IngestSource> sources = shown();
    QHash<QString, PMSourceRow *> kept;
    for (int index = 0; index < sources.size(); ++index) {
        const IngestSource &source = sources[index];
        PMSourceRow *row = m_rows.take(source.url);
        if (!row)
            row = new PMSourceRow(m_model, source);
        row->setSource(source, planOf(source.url));
        // A row already in the layout is moved, not added twice, so the rows end up in the model's
        // order.
        m_listStack->insertWidget(index, row);
        kept.insert(source.url, row);
    }
    // Must come before m_rows is replaced, while it still holds just the leftover rows. Deleting a
    // widget also takes it out of its layout.
    qDeleteAll(m_rows);
    m_rows = kept;

    const bool cards = m_model.pmSourceKind() == SourceKind::cards;
    // The text is set even while rows show, so placeholderShown() asks which layer is current
    // before returning it.
    m_placeholder->setText(cards ? tr("Insert a card") : tr("Add a folder, or a whole drive"));
    m_placeholder->setAccessibleName(m_placeholder->text());
    m_layers->setCurrentWidget(sources.isEmpty() ? static_cast<QWidget *>(m_placeholder) : m_scroll);
}

void PMSourcesSection::refreshControls()
{
    const bool cards = m_model.pmSourceKind() == SourceKind::cards;
    // The checked button follows the model here; with the group's signals blocked, that is not
    // reported by the group as a choice of the user.
    const QSignalBlocker showingModel(m_kinds);
    m_kinds->button(int(m_model.pmSourceKind()))->setChecked(true);
    m_first->setText(cards ? tr("Rescan") : tr("Add Folder or Drive\u2026"));
    m_second->setText(cards ? tr("Unmount") : tr("Remove"));
    m_first->setAccessibleName(m_first->text());
    m_second->setAccessibleName(m_second->text());
    // One fitting source is enough. With two ticked cards, one of them ejected, the button stays
    // enabled for the other; pressSecond() applies the same test to each card and passes over the
    // ejected one.
    bool secondUseful = false;
    for (const IngestSource &source : shown())
        secondUseful |= source.selected && (cards ? source.isVolume && !source.ejected : !source.progress);
    GreyedReason::enable(*m_second, secondUseful,
                         cards ? tr("Select a card that is still mounted first.")
                               : tr("Select a folder or drive that isn't being copied first."));

    // Changing the kind changes which option the switch stands for. Blocked, loading that option's
    // value does not run the toggled handler, which would write it back.
    const QSignalBlocker quiet(m_switch);
    m_switch->setText(cards ? tr("Auto Ingest") : tr("Live Ingest"));
    m_switch->setAccessibleName(m_switch->text());
    m_switch->setChecked(cards ? m_model.options().pmAutoIngest() : m_model.options().liveIngest());
    m_switch->setToolTip(cards ? tr("Start copying as soon as a card is put in")
                               : tr("After copying, keep watching these folders (a camera's FTP or Wi-Fi folder, say) "
                                    "and copy new photos as they arrive, renamed and with the template, as Photo "
                                    "Mechanic\u00AE does"));
}

void PMSourcesSection::pressFirst()
{
    if (m_model.pmSourceKind() == SourceKind::cards) {
        m_model.refreshVolumes();
        return;
    }
    // m_chooseFolder refers to the caller's function object, which must outlive this section. It
    // is tested at each press, so it may be filled in after construction.
    if (!m_chooseFolder)
        return;
    // When no folder comes back, nothing is added.
    if (const std::optional<QString> folder = m_chooseFolder(tr("Choose"), tr("Choose a folder or a drive to ingest from")))
        m_model.addSource(*folder, false, std::nullopt);
}

void PMSourcesSection::pressSecond()
{
    if (m_model.pmSourceKind() == SourceKind::cards) {
        // shown() returns its own list, so the loop is not disturbed if ejecting changes the
        // model's sources.
        for (const IngestSource &source : shown())
            if (source.selected && source.isVolume && !source.ejected)
                m_model.runner().eject(source);
        return;
    }
    // Unlike for cards, which folders go is left to the model; nothing is filtered here.
    m_model.removeChosenFolders();
}

// Read from the layout because the hash m_rows has no order.
QList<PMSourceRow *> PMSourcesSection::rows() const
{
    QList<PMSourceRow *> result;
    for (int i = 0; i < m_listStack->count(); ++i)
        if (auto *row = qobject_cast<PMSourceRow *>(m_listStack->itemAt(i)->widget()))
            result << row;
    return result;
}

// The cast holds because the constructor puts only QPushButtons into the group.
QPushButton *PMSourcesSection::kindButton(IngestModel::SourceKind kind) const
{
    return static_cast<QPushButton *>(m_kinds->button(int(kind)));
}

QString PMSourcesSection::placeholderShown() const
{
    return m_layers->currentWidget() == m_placeholder ? m_placeholder->text() : QString();
}
