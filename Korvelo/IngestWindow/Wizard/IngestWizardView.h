#pragma once

#include <QWidget>

class CardsStep;
class IngestFooter;
class IngestModeSwitch;
class IngestModel;
class ProjectStep;
class QLabel;
class StepCard;

// The project mode of the ingest window: five numbered steps on one page, in two columns,
// with the mode switch above and the footer below. No paging: every control writes into
// the model, which replans by itself. The step cards are disabled as a whole while a run
// is under way; the footer is not.
//
// Thread: main thread.
class IngestWizardView : public QWidget
{
    Q_OBJECT

public:
    explicit IngestWizardView(IngestModel &model, QWidget *parent = nullptr);

    IngestModeSwitch *modeSwitch() const { return m_switch; }
    ProjectStep *projectStep() const { return m_projectStep; }
    CardsStep *cardsStep() const { return m_cardsStep; }
    IngestFooter *footer() const { return m_footer; }
    QList<StepCard *> steps() const { return m_steps; }
    // Puts a step's own view into its card: step 3 (the batch or wedding card step), 4
    // (where they'll go) and 5 (what to copy) are made by their own owners.
    void setStepContent(int number, QWidget *content);
    // The red banner of what a run left unfinished; hidden for none.
    void showProblem(const std::optional<QString> &text);

    // Opens the sheets; the window's buttons and menus call them.
    void openNewProject();
    void openCameras();

private:
    QWidget *leftColumn();
    QWidget *rightColumn();
    void refresh();

    IngestModel &m_model;
    QLabel *m_problem = nullptr;
    IngestModeSwitch *m_switch = nullptr;
    ProjectStep *m_projectStep = nullptr;
    CardsStep *m_cardsStep = nullptr;
    IngestFooter *m_footer = nullptr;
    QList<StepCard *> m_steps;
};
