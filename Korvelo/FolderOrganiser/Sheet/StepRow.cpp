#include "Korvelo/FolderOrganiser/Sheet/StepRow.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *rowButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(symbol);
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

} // namespace

StepRow::StepRow(FO::Organiser &organiser, QUuid id, QWidget *parent)
    : QFrame(parent)
    , m_organiser(organiser)
    , m_id(id)
{
    const QList<FO::Step> steps = m_organiser.setup().steps;
    for (qsizetype index = 0; index < steps.size(); ++index)
        if (steps.at(index).id == m_id) {
            build(int(index));
            return;
        }
}

const QStringList &StepRow::dateForms()
{
    static const QStringList forms = {"2027-06-14", "14-06-2027", "14 June 2027", "A folder per month: 2027-06",
                                      "A folder per year: 2027"};
    return forms;
}

void StepRow::build(int index)
{
    const QList<FO::Step> steps = m_organiser.setup().steps;
    const FO::Step step = steps.at(index);
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(FO::Step::title().value(step.kind));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    auto *title = new QLabel(FO::Step::title().value(step.kind), this);
    title->setWordWrap(true);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    // Splits take photos off the path, so they wear the finished photos' colour.
    const QColor tint = step.isSplit() ? TreePane::finTint() : TreePane::rawTint();
    title->setStyleSheet(QStringLiteral("color: %1").arg(tint.name()));
    auto *detail = new QLabel(FO::Step::detail().value(step.kind), this);
    detail->setWordWrap(true);
    detail->setEnabled(false);
    words->addWidget(title);
    words->addWidget(detail);
    line->addLayout(words, 1);
    auto *moves = new QVBoxLayout;
    moves->setSpacing(2);
    auto *up = rowButton(QStringLiteral("\u25B2"), QStringLiteral("Move up"), this);
    GreyedReason::enable(*up, index > 0, QStringLiteral("This step is first already."));
    connect(up, &QToolButton::clicked, this,
            [this] { edit([](QList<FO::Step> &all, qsizetype at) { all.swapItemsAt(at, at - 1); }); });
    auto *down = rowButton(QStringLiteral("\u25BC"), QStringLiteral("Move down"), this);
    GreyedReason::enable(*down, index < steps.size() - 1, QStringLiteral("This step is last already."));
    connect(down, &QToolButton::clicked, this,
            [this] { edit([](QList<FO::Step> &all, qsizetype at) { all.swapItemsAt(at, at + 1); }); });
    moves->addWidget(up);
    moves->addWidget(down);
    line->addLayout(moves);
    auto *out = rowButton(QStringLiteral("\u2715"), QStringLiteral("Take this step out"), this);
    connect(out, &QToolButton::clicked, this,
            [this] { edit([](QList<FO::Step> &all, qsizetype at) { all.removeAt(at); }); });
    line->addWidget(out, 0, Qt::AlignTop);
    column->addLayout(line);
    addOption(step);
}

// The second line, only for the two kinds with an option of their own.
void StepRow::addOption(const FO::Step &step)
{
    if (step.kind == FO::Step::Kind::rated) {
        auto *perStar = new QCheckBox(QStringLiteral("A folder per star inside"), this);
        perStar->setAccessibleName(perStar->text());
        perStar->setChecked(step.perStar);
        connect(perStar, &QCheckBox::toggled, this, [this](bool on) {
            edit([on](QList<FO::Step> &all, qsizetype at) { all[at].perStar = on; });
        });
        layout()->addWidget(perStar);
    }
    if (step.kind != FO::Step::Kind::date)
        return;
    auto *group = new QButtonGroup(this);
    for (int style = 0; style < dateForms().size(); ++style) {
        auto *form = new QRadioButton(dateForms().at(style), this);
        form->setAccessibleName(form->text());
        form->setChecked(step.dateStyle == style);
        group->addButton(form, style);
        layout()->addWidget(form);
    }
    ButtonChoice::onChosen(group, this, [this](int style) {
        edit([style](QList<FO::Step> &all, qsizetype at) { all[at].dateStyle = style; });
    });
}

// Every action finds the step afresh: the answers may have changed since the row was drawn.
void StepRow::edit(const std::function<void(QList<FO::Step> &steps, qsizetype index)> &change)
{
    FO::Setup setup = m_organiser.setup();
    for (qsizetype index = 0; index < setup.steps.size(); ++index)
        if (setup.steps.at(index).id == m_id) {
            change(setup.steps, index);
            return m_organiser.setSetup(setup);
        }
}
