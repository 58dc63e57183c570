/*
 * Turns clicks into calls on the model, its runner and its options, or into signals for the host,
 * and shows the model's state in return. Two separate paths bring that state back: refresh()
 * decides which buttons are visible, enabled and default, and refreshSummary() rewrites the
 * summary line. Each is connected to the signals that can change its result, and both run once at
 * the end of the constructor. Snapshots and the project menu are read from their stores when they
 * are used, not kept here.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMBottomBar.h"

#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestModel/LiveIngest.h"
#include "Korvelo/IngestWindow/Shared/JobPopover.h"
#include "Korvelo/IngestWindow/FolderIngest/PMSummary.h"
#include "Korvelo/IngestWindow/Shared/PopUnder.h"
#include "Korvelo/IngestWindow/FolderIngest/VariablesList.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace {

// A width of 0 leaves the button its natural size. It is made without a parent; adding it to the
// bar's layout gives it one.
QPushButton *fixedButton(const QString &text, int width = 0)
{
    auto *button = new QPushButton(text);
    button->setAccessibleName(text);
    if (width > 0)
        button->setFixedWidth(width);
    return button;
}

} // namespace

PMBottomBar::PMBottomBar(IngestModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_snapshots(new SnapshotMenu(
          Snapshots::Kind::Ingest, [this](const QString &name) { saveSnapshot(name); },
          [this](const QString &name) { applySnapshot(name); }, true))
    , m_project(new QToolButton)
    , m_variables(fixedButton(tr("Variables\u2026")))
    , m_job(fixedButton(tr("Job\u2026")))
    , m_variablesList(new VariablesList(
          [this](const QString &token) {
              // Appended as typed at the end of the rename field, which turns renaming on.
              m_model.options().setRenameTemplate(m_model.options().renameTemplate() + token);
              // Follows the change of the template, so renaming goes on with the token already in
              // place. A field holding "A" and a token "B" give "AB".
              m_model.options().setPmRename(true);
          },
          this))
    , m_jobPopover(new JobPopover(model, this))
    , m_summary(new QLabel)
    , m_log(fixedButton(tr("Show Log")))
    , m_openCopied(fixedButton(tr("Open Copied Photos")))
    , m_ingestVideo(fixedButton(tr("Ingest Video\u2026")))
    , m_done(fixedButton(tr("Done")))
    , m_stop(fixedButton(tr("Stop")))
    , m_close(fixedButton(tr("Close"), 70))
    , m_cancel(fixedButton(tr("Cancel"), 70))
    , m_ingest(fixedButton(tr("Ingest"), 70))
{
    setAccessibleName(tr("Ingest actions"));
    m_snapshots->setToolTip(tr("Preset-Snapshots: this window's settings saved under a name (a client, a kind of job)"));
    m_snapshots->setAccessibleName(tr("Preset-Snapshots"));
    auto *codes = new QToolButton;
    codes->setIcon(QPixmap::fromImage(Snapshots::sunMark()));
    codes->setToolTip(tr("Code Replacements and Hot Codes"));
    codes->setAccessibleName(tr("Code Replacements and Hot Codes"));
    // The callback is looked up at the click, so the host can set it after the bar is built.
    connect(codes, &QToolButton::clicked, this, [this] {
        if (openCodeReplacements)
            openCodeReplacements();
    });

    connect(m_variables, &QPushButton::clicked, this, [this] { popUnder(*m_variablesList, *m_variables); });
    connect(m_job, &QPushButton::clicked, this, [this] { popUnder(*m_jobPopover, *m_job); });

    m_project->setText(tr("Project"));
    m_project->setAccessibleName(tr("Project"));
    m_project->setToolTip(tr("Ingest into a project instead"));
    m_project->setPopupMode(QToolButton::InstantPopup);
    auto *projects = new QMenu(m_project);
    // Filled at each opening, so a project made or renamed since the last one shows correctly.
    connect(projects, &QMenu::aboutToShow, this, &PMBottomBar::fillProjectMenu);
    m_project->setMenu(projects);

    m_summary->setForegroundRole(QPalette::PlaceholderText);
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setWordWrap(true);
    m_summary->setAccessibleName(tr("Summary"));
    // Room for two wrapped lines and 2 pixels to spare: a line spacing of 16 gives 34. A longer
    // summary can't make the bar taller.
    m_summary->setMaximumHeight(2 * m_summary->fontMetrics().lineSpacing() + 2);

    connect(m_log, &QPushButton::clicked, this, [this] { m_logWindow.show(m_model.logURL()); });
    connect(m_openCopied, &QPushButton::clicked, &m_model.runner(), &IngestRunner::openInKorvelo);
    connect(m_ingestVideo, &QPushButton::clicked, &m_model.runner(), &IngestRunner::openVideoIngest);
    connect(m_done, &QPushButton::clicked, &m_model, &IngestModel::reset);
    // The run is fetched at the click, as each ingest may have its own. With no run the click does
    // nothing.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_model.runner().run())
            m_model.runner().run()->cancel();
    });
    connect(m_close, &QPushButton::clicked, this, &PMBottomBar::closeWanted);
    connect(m_cancel, &QPushButton::clicked, this, &PMBottomBar::cancelWanted);
    connect(m_ingest, &QPushButton::clicked, &m_model, &IngestModel::requestStart);

    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(16, 12, 16, 12);
    bar->setSpacing(8);
    // The casts give the list a single element type, which the loop needs. The order here is the
    // order on screen.
    for (QWidget *item : {static_cast<QWidget *>(m_snapshots), static_cast<QWidget *>(codes),
                          static_cast<QWidget *>(m_variables), static_cast<QWidget *>(m_job),
                          static_cast<QWidget *>(m_project)})
        bar->addWidget(item);
    bar->addSpacing(8);
    // The only item with a stretch, so the summary takes the width the buttons leave and gives way
    // when more of them show.
    bar->addWidget(m_summary, 1);
    bar->addSpacing(8);
    for (QPushButton *button : {m_log, m_openCopied, m_ingestVideo, m_done, m_stop, m_close, m_cancel, m_ingest})
        bar->addWidget(button);

    // These signals feed the buttons; the groups after them feed the summary. A new condition in
    // refresh() or in the summary's text needs its signal added to the matching group, or the bar
    // shows an old state.
    for (auto changed : {&IngestModel::runningChanged, &IngestModel::finishedChanged, &IngestModel::blockersChanged,
                         &IngestModel::logURLChanged})
        connect(&m_model, changed, this, &PMBottomBar::refresh);
    for (auto changed : {&IngestModel::runningChanged, &IngestModel::sourcesChanged, &IngestModel::plansChanged,
                         &IngestModel::pmSourceKindChanged})
        connect(&m_model, changed, this, &PMBottomBar::refreshSummary);
    connect(&m_model.runner(), &IngestRunner::preparingChanged, this, &PMBottomBar::refreshSummary);
    connect(&m_model.live(), &LiveIngest::statusChanged, this, &PMBottomBar::refreshSummary);
    for (auto changed : {&IngestOptions::primaryChanged, &IngestOptions::backupChanged,
                         &IngestOptions::pmSecondaryChanged, &IngestOptions::incrementalChanged})
        connect(&m_model.options(), changed, this, &PMBottomBar::refreshSummary);
    refresh();
    refreshSummary();
}

// Exactly one of finished, running and ready is true. Finished wins: a model that reports both
// finished and running shows Done, not Stop.
void PMBottomBar::refresh()
{
    const bool finished = m_model.isFinished();
    const bool running = !finished && m_model.isRunning();
    const bool ready = !finished && !running;
    m_log->setVisible(!m_model.logURL().isEmpty());
    m_openCopied->setVisible(finished);
    // Offered only after a run, when the runner can open the video ingest and some card still has
    // clips left.
    m_ingestVideo->setVisible(finished && m_model.runner().opensVideoIngest()
                              && !m_model.runner().cardsWithClipsLeft().isEmpty());
    m_done->setVisible(finished);
    m_stop->setVisible(running);
    for (QPushButton *button : {m_close, m_cancel, m_ingest})
        button->setVisible(ready);
    // Any blocker disables Ingest, though the button stays visible. This is why blockersChanged
    // leads here.
    m_ingest->setEnabled(m_model.blockers().isEmpty());
    // In a dialog the Return key presses the default button: Done after a run, Ingest before one.
    // While copying neither is default, so Return can't start or dismiss anything through them.
    m_done->setDefault(finished);
    m_ingest->setDefault(ready);
    // Choosing a project flips the window into project mode: never while a run copies,
    // which would end it by the project's rules with nothing copied into the project.
    m_project->setEnabled(!m_model.isRunning());
}

void PMBottomBar::refreshSummary()
{
    m_summary->setText(PMSummary::text(m_model));
}

QString PMBottomBar::summary() const
{
    return m_summary->text();
}

void PMBottomBar::fillProjectMenu()
{
    QMenu *menu = m_project->menu();
    // The menu owns the actions added below, so clearing deletes those of the last opening instead
    // of piling them up.
    menu->clear();
    const QList<Project> projects = ProjectStore::all();
    // Each action captures its own copy of the project, since the list is gone by the time the
    // user picks one.
    for (const Project &project : projects)
        menu->addAction(project.name + QStringLiteral(" \u2014 ") + project.datesText(), this, [this, project] {
            ProjectStore::setCurrent(project);
            m_model.setProject(project);
            m_model.setClassic(false);
            // Comes after the project and the mode are set, so the new plan is made from both.
            m_model.replan();
        });
    if (!projects.isEmpty())
        menu->addSeparator();
    menu->addAction(tr("New Project\u2026"), this, &PMBottomBar::newProjectWanted);
}

// Takes the settings from IngestOptions itself, not from this bar's model. When it gives no data,
// nothing is saved and a snapshot already under that name stays as it was.
void PMBottomBar::saveSnapshot(const QString &name)
{
    if (const std::optional<QByteArray> data = IngestOptions::ingestSnapshotData())
        Snapshots::saveData(*data, name, Snapshots::Kind::Ingest);
}

void PMBottomBar::applySnapshot(const QString &name)
{
    // Looked up by exact name in a fresh reading of the store, so a snapshot saved moments ago is
    // found.
    const QMap<QString, QByteArray> saved = Snapshots::all(Snapshots::Kind::Ingest);
    if (saved.contains(name))
        m_model.options().restoreSnapshot(saved.value(name));
}

QPushButton *PMBottomBar::button(const QString &text) const
{
    for (QPushButton *button : findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}
