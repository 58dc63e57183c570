/*
 * Assembles the folder ingest window from its sections and reacts to the model's state around
 * them. The sections work on the model directly; this view handles what concerns the window as a
 * whole: the problem band, the messages, locking the columns during a copy, and undoing on Cancel.
 * The model's signals drive three separate refreshes, each bringing its own part up to date.
 * Cancel relies on the snapshot taken when the view was shown.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMIngestView.h"

#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/Shared/IngestModeSwitch.h"
#include "Korvelo/IngestWindow/FolderIngest/PMAfterSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMBottomBar.h"
#include "Korvelo/IngestWindow/FolderIngest/PMDestinationsSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMFilesSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMFoldersSection.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "Korvelo/IngestWindow/FolderIngest/PMSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMSourcesSection.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int viewWidth = 934;
constexpr int leftWidth = 420;
constexpr int rightWidth = 470;

QVBoxLayout *column(QWidget *holder, int width)
{
    holder->setFixedWidth(width);
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    return stack;
}

PMSection *section(const QString &title, QWidget *content, QWidget *trailing = nullptr)
{
    auto *panel = new PMSection(title, trailing);
    panel->addContent(content);
    return panel;
}

QLabel *message(const QString &text, const QColor &color)
{
    auto *label = new QLabel(text);
    // Plain text, so that a path or name containing angle brackets is shown as written instead of
    // being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(PMFonts::caption(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Members are built in the order the header declares them, which matters here: buildColumns() runs
// in this list and uses the five sections, so m_columns has to stay declared after them.
PMIngestView::PMIngestView(IngestModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_problem(new QLabel)
    , m_switch(new IngestModeSwitch(model))
    , m_sources(new PMSourcesSection(model, chooseFolder))
    , m_folders(new PMFoldersSection(model))
    , m_destinations(new PMDestinationsSection(model, chooseFolder))
    , m_files(new PMFilesSection(model))
    , m_after(new PMAfterSection(model))
    , m_bottom(new PMBottomBar(model))
    , m_columns(buildColumns())
    , m_messages(new QWidget)
{
    setAccessibleName(tr("Just Ingest"));
    // Returns nothing when the user cancels or no folder is selected. The button text labels the
    // dialog's accept button and the message becomes its title; exec() blocks until the dialog
    // closes.
    chooseFolder = [this](const QString &button, const QString &message) -> std::optional<QString> {
        QFileDialog panel(this, message, QDir::homePath());
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly);
        panel.setLabelText(QFileDialog::Accept, button);
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return std::nullopt;
        return panel.selectedFiles().first();
    };
    // The columns' need wins when larger. At their narrowest they take 16 + 420 + 14 + 470 + 16 =
    // 936 with margins and gap, and a wider left column adds to that.
    setFixedWidth(std::max(viewWidth, m_columns->sizeHint().width()));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    new QVBoxLayout(m_messages);
    m_messages->layout()->setContentsMargins(18, 8, 18, 0);
    m_messages->layout()->setSpacing(2);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    QFont headline = PMFonts::semibold(m_problem->font());
    m_problem->setFont(headline);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setContentsMargins(10, 10, 10, 10);
    m_problem->setAutoFillBackground(true);
    QPalette red = m_problem->palette();
    red.setColor(QPalette::Window, SystemColors::red());
    red.setColor(QPalette::WindowText, Qt::white);
    m_problem->setPalette(red);
    m_problem->setAccessibleName(tr("Problem"));

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_problem);
    stack->addSpacing(12);
    stack->addWidget(m_switch, 0, Qt::AlignHCenter);
    stack->addWidget(m_columns);
    stack->addWidget(m_messages);
    stack->addSpacing(14);
    stack->addWidget(divider);
    stack->addWidget(m_bottom);

    connect(m_switch, &IngestModeSwitch::newProjectWanted, this, &PMIngestView::newProjectWanted);
    connect(m_bottom, &PMBottomBar::newProjectWanted, this, &PMIngestView::newProjectWanted);
    connect(m_bottom, &PMBottomBar::closeWanted, this, &PMIngestView::closeWanted);
    connect(m_bottom, &PMBottomBar::cancelWanted, this, &PMIngestView::cancel);
    for (auto changed : {&IngestModel::runningChanged, &IngestModel::finishedChanged})
        connect(&m_model, changed, this, &PMIngestView::refreshRunState);
    for (auto changed : {&IngestModel::runningChanged, &IngestModel::finishedChanged, &IngestModel::blockersChanged,
                         &IngestModel::warningsChanged})
        connect(&m_model, changed, this, &PMIngestView::refreshMessages);
    for (auto changed : {&IngestModel::sourcesChanged, &IngestModel::runningChanged, &IngestModel::finishedChanged})
        connect(&m_model, changed, this, &PMIngestView::refreshProblem);
    for (auto changed : {&IngestOptions::backupChanged})
        connect(&m_model.options(), changed, this, &PMIngestView::refreshProblem);
    // Called after the stack has adopted the band and the messages: these refreshes set
    // visibility, and a widget shown before it has a parent becomes its own window.
    refreshRunState();
    refreshMessages();
    refreshProblem();
}

void PMIngestView::refreshProblem()
{
    const std::optional<QString> problem = m_model.runner().problemText();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
}

QString PMIngestView::problemShown() const
{
    return m_problem->isHidden() ? QString() : m_problem->text();
}

QWidget *PMIngestView::buildColumns()
{
    auto *columns = new QWidget;
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(16, 14, 16, 0);
    row->setSpacing(14);
    auto *left = new QWidget;
    // Made before its column, because its size hint sets the column's width: a hint of 450 gives
    // 450, one of 400 leaves 420.
    PMSection *folders = section(tr("Folders"), m_folders);
    // As wide as the folder choices' longest words need: a narrower column cuts them.
    auto *leftStack = column(left, std::max(leftWidth, folders->sizeHint().width()));
    leftStack->addWidget(section(tr("Source Paths"), m_sources, m_sources->kindPicker()));
    leftStack->addWidget(folders);
    leftStack->addStretch(1);
    auto *right = new QWidget;
    auto *rightStack = column(right, rightWidth);
    rightStack->addWidget(section(tr("Destination Folder Roots"), m_destinations));
    rightStack->addWidget(section(tr("Files and metadata"), m_files));
    rightStack->addWidget(section(tr("Afterwards"), m_after));
    rightStack->addStretch(1);
    row->addWidget(left, 0, Qt::AlignTop);
    row->addWidget(right, 0, Qt::AlignTop);
    return columns;
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored. Taking the snapshot then would record edits made since the view opened, and Cancel
// would no longer undo them. Each show by the program itself takes a new one.
void PMIngestView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What Cancel puts back: the settings as they were when the view came on screen.
    if (!event->spontaneous())
        m_snapshot = IngestOptions::currentPMSettings();
}

void PMIngestView::cancel()
{
    IngestOptions::writePMSettings(m_snapshot);
    // The window and its model stay to be shown again: the model must hold the settings
    // put back, or it would show, copy with and store again the ones cancelled.
    m_model.options().reload();
    emit closeWanted();
}

void PMIngestView::refreshRunState()
{
    // Covers the sections only: the mode switch and the bottom bar lie outside m_columns. Qt
    // remembers children disabled on their own, so enabling the columns again doesn't enable the
    // rename field while renaming is off.
    m_columns->setEnabled(!m_model.isRunning());
}

void PMIngestView::refreshMessages()
{
    QLayout *list = m_messages->layout();
    // takeAt() hands over the item, and deleting an item leaves its widget alive, so both go.
    // Deleting the labels at once keeps messagesShown(), which searches the children, from finding
    // old ones.
    while (QLayoutItem *item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Messages concern a copy yet to start: during a run and once it has finished the list stays
    // empty and hidden. Otherwise it appears when there is at least one blocker or warning.
    const bool shown = !m_model.isRunning() && !m_model.isFinished();
    m_messages->setVisible(shown && !(m_model.blockers().isEmpty() && m_model.warnings().isEmpty()));
    if (!shown)
        return;
    for (const QString &blocker : m_model.blockers())
        list->addWidget(message(blocker, SystemColors::orange()));
    for (const QString &warning : m_model.warnings())
        list->addWidget(message(warning, palette().color(QPalette::PlaceholderText)));
}

QStringList PMIngestView::messagesShown() const
{
    QStringList texts;
    if (m_messages->isHidden())
        return texts;
    // Children come in the order they were added, which puts blockers before warnings, as
    // refreshMessages() lists them.
    for (const QLabel *label : m_messages->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts << label->text();
    return texts;
}
