#pragma once

#include "Korvelo/Common/Windows/Alert.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class IngestModel;
class IngestModeSwitch;
class IngestWizardView;
class PMIngestView;

// The "Ingest" window: one ingest model for the window's life, shown as the project
// wizard or the folder ingest layout as the model's mode says. It stays inside the
// screen as its content grows, and never closes silently while a copy runs or Live
// Ingest watches: the user must pick "Stop and Close".
//
// Thread: main thread.
class IngestWindow : public QWidget
{
    Q_OBJECT

public:
    // The settings key of the saved frame.
    static inline const QString frameKey = QStringLiteral("KorveloIngest");

    // `extraSources`: folders or cards to ingest besides the mounted cards.
    explicit IngestWindow(const QStringList &extraSources = {}, QWidget *parent = nullptr);
    ~IngestWindow() override;

    IngestModel &model() const { return *m_model; }
    // The wizard while the model is in project mode, else none.
    IngestWizardView *wizard() const { return m_wizard; }
    // The plain layout's mode switch while the model is not in project mode, else none.
    IngestModeSwitch *plainSwitch() const { return m_plainSwitch; }
    // The folder ingest layout while the model is not in project mode, else none.
    PMIngestView *plainView() const { return m_plainView; }

    // Runs the close questions; tests answer them with their own.
    std::function<int(const Alert &)> alertRunner;

    // Pulls the window back inside the visible part of its screen.
    void fit();
    // `frame` moved inside `visible`, shrunk only where it is larger.
    static QRect fitted(const QRect &frame, const QRect &visible);
    // The wizard's ideal height for the screens now, and for a visible height.
    static int fitHeight();
    static int fitHeight(std::optional<int> visibleHeight);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void installModelHooks();
    void showLayout();
    bool mayClose();
    void saveFrame();

    std::unique_ptr<IngestModel> m_model;
    QWidget *m_layout = nullptr;
    IngestWizardView *m_wizard = nullptr;
    IngestModeSwitch *m_plainSwitch = nullptr;
    PMIngestView *m_plainView = nullptr;
    std::optional<bool> m_shownMode;
    bool m_fitting = false;
};
