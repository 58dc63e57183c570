#include "Korvelo/IngestWindow/IngestWindow.h"

#include "Korvelo/Common/Windows/WindowPlacement.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestModel/LiveIngest.h"
#include "Korvelo/IngestWindow/Shared/IngestModeSwitch.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/IngestWindow/Shared/NewProjectSheet.h"
#include "Korvelo/IngestWindow/FolderIngest/PMBottomBar.h"
#include "Korvelo/IngestWindow/FolderIngest/PMFilesSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMIngestView.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "Platform/Settings/Defaults.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const Alert copyingAlert{QStringLiteral("Copying is still running."),
                         QStringLiteral("Stop it and close? Files already verified stay copied; the rest will be copied next time."),
                         {QStringLiteral("Keep Copying"), QStringLiteral("Stop and Close")},
                         {}};

const Alert watchingAlert{QStringLiteral("Live Ingest is still watching for new photos."),
                          QStringLiteral("Close the Ingest window and stop watching? Photos already copied stay copied."),
                          {QStringLiteral("Keep Watching"), QStringLiteral("Stop and Close")},
                          {}};

constexpr int stopAndClose = 1;

} // namespace

IngestWindow::IngestWindow(const QStringList &extraSources, QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(std::make_unique<IngestModel>(extraSources))
{
    setWindowTitle(QStringLiteral("Ingest"));
    setAccessibleName(QStringLiteral("Ingest"));
    alertRunner = [this](const Alert &alert) { return alert.runModal(this); };
    installModelHooks();
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    WindowPlacement::place(*this, QSize(680, 780), Defaults::standard().dataValue(frameKey));
    connect(m_model.get(), &IngestModel::projectChanged, this, &IngestWindow::showLayout);
    connect(m_model.get(), &IngestModel::classicChanged, this, &IngestWindow::showLayout);
    showLayout();
    fit();
}

IngestWindow::~IngestWindow() = default;

// The model reaches its one window through these: closing as the close button would (so the
// copying question is asked), coming back to the front after copies opened in the main
// window, and its alerts (an eject refused).
void IngestWindow::installModelHooks()
{
    QPointer<IngestWindow> self(this);
    IngestModel::closeWindow = [self] {
        if (self)
            self->close();
    };
    IngestModel::bringToFront = [self] {
        if (!self)
            return;
        self->show();
        self->raise();
        self->activateWindow();
    };
    m_model->setAlert([self](const QString &message, const QString &informative) {
        if (self)
            self->alertRunner(Alert{message, informative, {QStringLiteral("OK")}, {}});
    });
}

// A layout that goes away takes its open sheets and state with it; the other starts fresh.
void IngestWindow::showLayout()
{
    const bool project = m_model->projectMode();
    if (m_shownMode == project)
        return;
    m_shownMode = project;
    // The change may come from a control inside the layout going away, still in its own
    // click: it is deleted once that returns.
    if (m_layout) {
        layout()->removeWidget(m_layout);
        m_layout->hide();
        m_layout->deleteLater();
    }
    m_wizard = nullptr;
    m_plainSwitch = nullptr;
    m_plainView = nullptr;
    if (project) {
        m_wizard = new IngestWizardView(*m_model);
        m_layout = m_wizard;
        resize(std::max(width(), 1360), std::max(height(), fitHeight()));
    } else {
        m_plainView = new PMIngestView(*m_model);
        m_plainSwitch = m_plainView->modeSwitch();
        m_plainView->files()->openSequence = [] {
            if (IngestModel::openSequence)
                IngestModel::openSequence();
        };
        m_plainView->files()->openTemplate = [](bool local) {
            if (IngestModel::openTemplate)
                IngestModel::openTemplate(local);
        };
        m_plainView->bottomBar()->openCodeReplacements = [] {
            if (IngestModel::openCodeReplacements)
                IngestModel::openCodeReplacements();
        };
        // The layout keeps its fixed width; on a screen too small for it, it scrolls.
        auto *scroll = new QScrollArea;
        scroll->setWidget(m_plainView);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_layout = scroll;
        // Unless the photographer sized it before, wide enough for both columns (and the
        // scroll bar the height may need) and tall enough for the buttons at their foot:
        // the scroll is only for a screen too small for them.
        if (!Defaults::standard().dataValue(frameKey))
            resize(std::max(width(), m_plainView->width() + scroll->verticalScrollBar()->sizeHint().width()),
                   std::max(height(), m_plainView->sizeHint().height()));
        connect(m_plainView, &PMIngestView::newProjectWanted, this, [this] { NewProjectSheet::open(this, *m_model); });
        connect(m_plainView, &PMIngestView::closeWanted, this, &QWidget::close);
    }
    layout()->addWidget(m_layout);
    fit();
}

QRect IngestWindow::fitted(const QRect &frame, const QRect &visible)
{
    return WindowPlacement::fitted(frame, QSize(), visible);
}

int IngestWindow::fitHeight(std::optional<int> visibleHeight)
{
    if (!visibleHeight)
        return 860;
    return std::max(std::min(*visibleHeight - 40, 880), 560);
}

int IngestWindow::fitHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    return fitHeight(screen ? std::optional(screen->availableGeometry().height()) : std::nullopt);
}

void IngestWindow::fit()
{
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn || m_fitting)
        return;
    const QRect frame = frameGeometry();
    const QRect target = fitted(frame, shownOn->availableGeometry());
    if (target == frame)
        return;
    m_fitting = true; // the resize below comes back through resizeEvent
    const QSize decorations = frame.size() - size();
    resize(target.size() - decorations);
    move(target.topLeft());
    m_fitting = false;
}

void IngestWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

// Stored as the window closes rather than at every step of a drag, which would rewrite
// the settings file many times a second.
void IngestWindow::saveFrame()
{
    Defaults::standard().setValue(frameKey, saveGeometry());
}

bool IngestWindow::mayClose()
{
    if (m_model->isRunning()) {
        if (alertRunner(copyingAlert) != stopAndClose)
            return false;
        if (m_model->runner().run())
            m_model->runner().run()->cancel();
        m_model->live().stop();
        return true;
    }
    if (m_model->live().status()) {
        if (alertRunner(watchingAlert) != stopAndClose)
            return false;
        m_model->live().stop();
    }
    return true;
}

// Live Ingest never outlives its window.
void IngestWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    m_model->live().stop();
    saveFrame();
    event->accept();
}
