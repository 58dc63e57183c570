/*
 * Shows how the ingest stands as lines of text beside a row of buttons, redrawn whole whenever the
 * model, its runner or its options report a change. refresh() takes the facts from the model, has
 * FooterText turn them into lines, fills the labels of FooterLines with these and shows the
 * buttons that fit the state: ready, copying or done. The buttons pass their clicks on to the
 * model, the runner or the log window and leave the footer as it is; it changes when the signals
 * come back.
 */
#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/Wizard/FooterLines.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "KorveloCore/Ingest/IngestRun.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

using Style = FooterText::Line::Style;

QString lineStyle(Style style)
{
    using IngestTones::Tone;
    // There is no default case, so a compiler can warn when a new style is not handled here. The
    // empty string at the end leaves a label with its inherited look.
    switch (style) {
    case Style::medium:
        return QStringLiteral("font-weight: 500");
    case Style::secondary:
        return IngestTones::style(Tone::secondary);
    case Style::orange:
        return IngestTones::style(Tone::orange);
    case Style::green:
        return IngestTones::style(Tone::green);
    }
    return {};
}

FooterText::State stateOf(const IngestModel &model)
{
    // Running is asked first and wins over finished, so exactly one state holds at a time.
    if (model.isRunning())
        return FooterText::State::copying;
    return model.isFinished() ? FooterText::State::done : FooterText::State::ready;
}

bool backedUp(const IngestModel &model)
{
    // Settings, once present, decide alone: if they name no backup, a backup path in the project
    // does not count.
    if (model.settings())
        return model.settings()->backup.has_value();
    return model.project() && model.project()->backupPath.has_value();
}

} // namespace

IngestFooter::IngestFooter(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    m_lines = new FooterLines;
    layout->addWidget(m_lines, 1);
    m_log = button(QStringLiteral("Show Log"));
    m_openCopied = button(QStringLiteral("Open Copied Photos"));
    m_openProject = button(QStringLiteral("Open Project"));
    m_ingestVideo = button(QString::fromUtf8("Ingest Video\u2026"));
    m_done = button(QStringLiteral("Done"));
    m_stop = button(QStringLiteral("Stop"));
    m_start = button(QStringLiteral("Start Copying"));
    m_start->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    m_start->setStyleSheet(QStringLiteral("padding: 4px 12px; font-size: 15px"));
    // All buttons are in the layout from the start, in this order on screen; refresh() only shows
    // and hides them.
    for (QPushButton *each : {m_log, m_openCopied, m_openProject, m_ingestVideo, m_done, m_stop, m_start})
        layout->addWidget(each);

    connect(m_log, &QPushButton::clicked, this, [this] { m_logWindow.show(m_model.logURL()); });
    connect(m_openCopied, &QPushButton::clicked, &m_model.runner(), &IngestRunner::openCopied);
    connect(m_openProject, &QPushButton::clicked, &m_model.runner(), &IngestRunner::openInKorvelo);
    connect(m_ingestVideo, &QPushButton::clicked, &m_model.runner(), &IngestRunner::openVideoIngest);
    connect(m_done, &QPushButton::clicked, &m_model, &IngestModel::reset);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // The runner may have no run to cancel, in which case the click does nothing.
        if (m_model.runner().run())
            m_model.runner().run()->cancel();
    });
    connect(m_start, &QPushButton::clicked, &m_model, &IngestModel::requestStart);

    for (auto changed : {&IngestModel::runningChanged, &IngestModel::finishedChanged, &IngestModel::blockersChanged,
                         &IngestModel::plansChanged, &IngestModel::projectChanged, &IngestModel::sourcesChanged,
                         &IngestModel::backupStatusChanged, &IngestModel::logURLChanged,
                         &IngestModel::settingsChanged})
        connect(&m_model, changed, this, &IngestFooter::refresh);
    for (auto changed :
         {&IngestRunner::leftOnCardsChanged, &IngestRunner::starWarningChanged, &IngestRunner::preparingChanged})
        connect(&m_model.runner(), changed, this, &IngestFooter::refresh);
    for (auto changed : {&IngestOptions::prepareStacksChanged})
        connect(&m_model.options(), changed, this, &IngestFooter::refresh);
    refresh();
}

QPushButton *IngestFooter::button(const QString &title)
{
    auto *made = new QPushButton(title);
    made->setAccessibleName(title);
    return made;
}

// Taken once per redraw, so the lines and the state of most buttons are judged from the same
// values.
FooterText::Facts IngestFooter::facts() const
{
    FooterText::Facts facts;
    facts.state = stateOf(m_model);
    facts.blockers = m_model.blockers();
    facts.summary =
        FooterText::summary(m_model.newFiles(), m_model.newBytes(), IngestRunner::speed(), m_model.project());
    const IngestRunner &runner = m_model.runner();
    facts.timeLeft = runner.timeLeftText();
    facts.prepareStacks = m_model.options().prepareStacks();
    facts.incomplete = runner.incomplete();
    facts.preparing = runner.preparingText();
    facts.starWarning = runner.starWarning();
    // One card being backed up is enough. A card without progress is passed over before its state
    // is read.
    facts.backingUp = std::any_of(m_model.sources().cbegin(), m_model.sources().cend(), [](const IngestSource &source) {
        return source.progress && source.progress->state == SourceProgress::State::backingUp;
    });
    facts.backedUp = backedUp(m_model);
    facts.backupStatus = m_model.backupStatus();
    facts.leftOnCards = runner.leftOnCards();
    // Only cards with something to report are entered, under their names, so an empty list means
    // that no card has any; refresh() relies on this for the video button. A card can be in both
    // lists.
    for (const IngestSource &source : m_model.sources()) {
        if (source.progress && !source.progress->hiddenFiles.isEmpty())
            facts.hiddenFiles.append({source.name(), source.progress->hiddenFiles});
        if (source.progress && !source.progress->clipsLeft.isEmpty())
            facts.clipsLeft.append({source.name(), source.progress->clipsLeft});
    }
    return facts;
}

QStringList IngestFooter::shownLines() const
{
    QStringList shown;
    // isHidden() tells what FooterLines::show() set, even before the window is on screen, when
    // isVisible() would be false for each label.
    for (const QLabel *label : m_lines->labels())
        if (!label->isHidden())
            shown.append(label->text());
    return shown;
}

void IngestFooter::refresh()
{
    const FooterText::Facts now = facts();
    const QList<FooterText::Line> lines = FooterText::lines(now);
    // As many labels come back as there are lines, so one index serves both lists.
    const QList<QLabel *> labels = m_lines->show(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        labels[i]->setText(lines[i].text);
        const QString style = lineStyle(lines[i].style);
        if (labels[i]->styleSheet() != style) // a new style sheet costs a re-polish
            labels[i]->setStyleSheet(style);
    }
    const bool done = now.state == FooterText::State::done;
    const bool ready = now.state == FooterText::State::ready;
    // The log does not depend on the state: its button shows as soon as there is a log to open.
    m_log->setVisible(!m_model.logURL().isEmpty());
    m_openCopied->setVisible(done);
    // The default button, which Enter presses, moves with the state: this one when done, Start
    // when ready, and neither while copying.
    m_openCopied->setDefault(done);
    m_openProject->setVisible(done);
    // Needs a finished run, at least one card with clips left on it, and a runner that can open
    // the video ingest.
    m_ingestVideo->setVisible(done && !now.clipsLeft.isEmpty() && m_model.runner().opensVideoIngest());
    m_done->setVisible(done);
    m_stop->setVisible(now.state == FooterText::State::copying);
    m_start->setVisible(ready);
    m_start->setDefault(ready);
    // Blockers grey the button out but leave it in sight.
    m_start->setEnabled(now.blockers.isEmpty());
}
