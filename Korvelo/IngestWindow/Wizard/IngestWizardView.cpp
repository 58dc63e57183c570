/*
 * Builds the wizard page and keeps it in step with the model. The constructor makes the five cards
 * first, because the step contents and both columns reach them through m_steps, then stacks
 * banner, mode switch, columns and footer. From then on the model's signals drive refresh(), which
 * locks the cards and retitles step 3, and showProblem(), which reads the runner's text anew.
 * Requests raised by the steps and the switch come back here, where the sheets are opened and a
 * card is ejected.
 */
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/Wizard/BatchStep.h"
#include "Korvelo/IngestWindow/Cameras/CamerasView.h"
#include "Korvelo/IngestWindow/Wizard/CardsStep.h"
#include "Korvelo/IngestWindow/Wizard/CopyStep.h"
#include "Korvelo/IngestWindow/Wizard/FlowArrow.h"
#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"
#include "Korvelo/IngestWindow/Shared/IngestModeSwitch.h"
#include "Korvelo/IngestWindow/Shared/NewProjectSheet.h"
#include "Korvelo/IngestWindow/Wizard/ProjectStep.h"
#include "Korvelo/IngestWindow/Wizard/StepArrow.h"
#include "Korvelo/IngestWindow/Wizard/StepCard.h"
#include "Korvelo/IngestWindow/Wizard/WeddingCardsStep.h"
#include "Korvelo/IngestWindow/Wizard/WhereStep.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Asked by the constructor and again by refresh(), since the project can change between a wedding
// and another kind while the page stands.
QString thirdStepTitle(const IngestModel &model)
{
    return model.forWedding() ? QStringLiteral("Card folders") : QStringLiteral("This batch");
}

// A column that scrolls rather than squeeze its steps below what they need, when the
// window is shorter than they are (a laptop's screen).
QScrollArea *scrolling(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // The content follows the viewport's size but never goes below its own minimum; past that
    // point the vertical bar appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Content wider than the viewport would be cut off with no way to reach it, so a column has to
    // allow for the width of the vertical bar itself.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

} // namespace

IngestWizardView::IngestWizardView(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setMinimumSize(1240, 560);
    // Index 0 holds step 1. The cards have no parent yet; the column layouts adopt them further
    // down.
    m_steps = {new StepCard(1, QStringLiteral("Project")), new StepCard(2, QStringLiteral("Cards")),
               new StepCard(3, thirdStepTitle(model)), new StepCard(4, QStringLiteral("Where they'll go")),
               new StepCard(5, QStringLiteral("What to copy"))};
    m_projectStep = new ProjectStep(model);
    m_steps[0]->addContent(m_projectStep);
    m_cardsStep = new CardsStep(model);
    m_steps[1]->addContent(m_cardsStep);
    // Needs m_steps filled, as the content goes straight into a card that already exists.
    setStepContent(4, new WhereStep(model));
    setStepContent(5, new CopyStep(model));
    // Step 3 holds both; each hides itself for the other kind of project.
    setStepContent(3, new WeddingCardsStep(model));
    setStepContent(3, new BatchStep(model));
    connect(m_projectStep, &ProjectStep::newProjectWanted, this, &IngestWizardView::openNewProject);
    connect(m_cardsStep, &CardsStep::camerasWanted, this, &IngestWizardView::openCameras);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_problem = new QLabel;
    m_problem->setWordWrap(true);
    // Plain text, so a "<" in a message is shown as it is and not read as markup.
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setStyleSheet(QStringLiteral("background: #d70015; color: white; font-weight: 600; padding: 10px"));
    m_problem->hide();
    page->addWidget(m_problem);
    m_switch = new IngestModeSwitch(model);
    connect(m_switch, &IngestModeSwitch::newProjectWanted, this, &IngestWizardView::openNewProject);
    page->addSpacing(10);
    page->addWidget(m_switch, 0, Qt::AlignHCenter);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(leftColumn());
    columns->addWidget(new FlowArrow);
    // Only this column has a stretch factor, so width beyond what the others need goes to it.
    columns->addWidget(rightColumn(), 1);
    page->addLayout(columns, 1);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    page->addWidget(divider);
    m_footer = new IngestFooter(model);
    page->addWidget(m_footer);

    connect(&m_model, &IngestModel::runningChanged, this, &IngestWizardView::refresh);
    connect(&m_model, &IngestModel::projectChanged, this, &IngestWizardView::refresh);
    // The loop's list takes one type, so a signal added to it must have the same signature as the
    // others.
    for (auto changed : {&IngestModel::sourcesChanged, &IngestModel::runningChanged, &IngestModel::finishedChanged})
        connect(&m_model, changed, this, [this] { showProblem(m_model.runner().problemText()); });
    // The step hands over only the card's URL, so the source is looked up in the model's present
    // list; a URL that is no longer there ejects nothing.
    connect(m_cardsStep, &CardsStep::ejectRequested, this, [this](const QString &url) {
        for (const IngestSource &source : m_model.sources())
            if (source.url == url)
                m_model.runner().eject(source);
    });
    // The signals tell only of later changes, so the first state is drawn by hand.
    refresh();
    showProblem(m_model.runner().problemText());
}

QWidget *IngestWizardView::leftColumn()
{
    auto *content = new QWidget;
    content->setFixedWidth(660);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(m_steps[0]);
    column->addWidget(new StepArrow);
    column->addWidget(m_steps[1]);
    column->addWidget(new StepArrow);
    column->addWidget(m_steps[2]);
    column->addStretch();
    QScrollArea *scroll = scrolling(content);
    // Room for the bar is added outside the content's fixed 660, so the bar covers nothing when it
    // appears: with a bar 15 wide the column is 675.
    scroll->setFixedWidth(660 + scroll->verticalScrollBar()->sizeHint().width());
    return scroll;
}

QWidget *IngestWizardView::rightColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 16, 16, 16);
    layout->setSpacing(0);
    // Step 4's card takes the height left over, so the arrow below joins it to step 5.
    layout->addWidget(m_steps[3], 1);
    layout->addWidget(new StepArrow);
    layout->addWidget(m_steps[4]);
    return scrolling(column);
}

void IngestWizardView::refresh()
{
    // Disabling a card disables its children too, so the steps need no lock of their own against a
    // run.
    for (StepCard *step : m_steps)
        step->setEnabled(!m_model.isRunning());
    m_steps[2]->setTitle(thirdStepTitle(m_model));
}

void IngestWizardView::setStepContent(int number, QWidget *content)
{
    // `number` counts from 1 and must name an existing card. Content is appended, not replaced,
    // which is how step 3 comes to hold two views.
    m_steps.at(number - 1)->addContent(content);
}

void IngestWizardView::showProblem(const std::optional<QString> &text)
{
    // No value empties and hides the banner, whereas an empty string that is present would still
    // show it.
    m_problem->setText(ShownText::visible(text.value_or(QString())));
    m_problem->setVisible(text.has_value());
}

void IngestWizardView::openNewProject()
{
    NewProjectSheet::open(this, m_model);
}

// Closing always replans: owners and letters changed in the sheet reach the plan.
void IngestWizardView::openCameras()
{
    auto *sheet = new CamerasView(this);
    // open() returns at once, so the sheet has to outlive this method and delete itself when
    // closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for accepting and for cancelling alike, so both lead to a replan.
    connect(sheet, &QDialog::finished, &m_model, &IngestModel::replanSoon);
    sheet->open();
}
