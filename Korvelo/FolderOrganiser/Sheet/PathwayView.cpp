#include "Korvelo/FolderOrganiser/Sheet/PathwayView.h"

#include "Korvelo/FolderOrganiser/Sheet/OldPage.h"
#include "Korvelo/FolderOrganiser/Sheet/StepRow.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using StepKind = FO::Step::Kind;

QLabel *downArrow(QWidget *parent)
{
    auto *arrow = new QLabel(QStringLiteral("\u2193"), parent);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setEnabled(false);
    return arrow;
}

} // namespace

PathwayView::PathwayView(FO::Organiser &organiser, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (auto changed : {&FO::Organiser::setupChanged, &FO::Organiser::modeChanged})
        connect(&m_organiser, changed, this, &PathwayView::refresh);
    refresh();
}

// The old page goes once the click that changed the answers has finished with it.
void PathwayView::refresh()
{
    if (m_organiser.mode() != FO::Organiser::Mode::build)
        return;
    OldPage::retire(m_page);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_page = scroll;
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *intro = new QLabel(QStringLiteral("Each photo goes down this path, from the card to its folder. Put the "
                                            "steps in the order you want the folders."),
                             list);
    intro->setWordWrap(true);
    intro->setEnabled(false);
    column->addWidget(intro);
    column->addWidget(endMarker(QStringLiteral("Off the card"), list));
    const QList<FO::Step> steps = m_organiser.setup().steps;
    for (const FO::Step &step : steps) {
        column->addWidget(downArrow(list));
        column->addWidget(new StepRow(m_organiser, step.id, list));
    }
    column->addWidget(downArrow(list));
    column->addWidget(endMarker(steps.isEmpty() ? QStringLiteral("Straight into the project")
                                                : QStringLiteral("Your photos land here"),
                                list));
    addStepButtons(column, list);
    column->addStretch(1);
    scroll->setWidget(list);
    m_layout->addWidget(scroll);
    scroll->show(); // at once, not when the event loop gets round to it
}

QWidget *PathwayView::endMarker(const QString &text, QWidget *parent)
{
    auto *marker = new QLabel(text, parent);
    marker->setAccessibleName(QStringLiteral("Pathway end"));
    marker->setAlignment(Qt::AlignCenter);
    const QColor tint = TreePane::rawTint();
    QColor wash = tint;
    wash.setAlphaF(0.08);
    marker->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 6px; "
                                         "font-weight: 600")
                              .arg(tint.name(), wash.name(QColor::HexArgb)));
    return marker;
}

// Each kind at most once: a kind in the pathway leaves the list, and comes back when its
// step is taken out.
void PathwayView::addStepButtons(QVBoxLayout *column, QWidget *parent)
{
    column->addSpacing(10);
    auto *heading = new QLabel(QStringLiteral("ADD A STEP"), parent);
    QFont semibold = heading->font();
    semibold.setWeight(QFont::DemiBold);
    heading->setFont(semibold);
    heading->setEnabled(false);
    column->addWidget(heading);
    const QList<FO::Step> steps = m_organiser.setup().steps;
    for (StepKind kind : {StepKind::date, StepKind::day, StepKind::batch, StepKind::person, StepKind::camera,
                          StepKind::card, StepKind::locked, StepKind::rated, StepKind::jpeg}) {
        if (std::ranges::any_of(steps, [kind](const FO::Step &step) { return step.kind == kind; }))
            continue;
        auto *add = new QPushButton(QStringLiteral("+ ") + FO::Step::title().value(kind), parent);
        add->setAccessibleName(FO::Step::title().value(kind));
        add->setAccessibleDescription(QStringLiteral("Add a step"));
        add->setFlat(true);
        add->setStyleSheet(QStringLiteral("text-align: left"));
        connect(add, &QPushButton::clicked, this, [this, kind] {
            FO::Setup setup = m_organiser.setup();
            setup.steps.append(FO::Step::made(kind));
            m_organiser.setSetup(setup);
        });
        column->addWidget(add);
    }
}
