#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/FolderOrganiser/Sheet/PictureParts.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"
#include "Korvelo/FolderOrganiser/Tree.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using StepKind = FO::Step::Kind;

bool has(const FO::Setup &setup, StepKind kind)
{
    return std::ranges::any_of(setup.steps, [kind](const FO::Step &step) { return step.kind == kind; });
}

// Steps that make a folder from where the photo came from; the others the page asks
// about one by one.
bool namesAFolder(StepKind kind)
{
    return kind != StepKind::locked && kind != StepKind::rated && kind != StepKind::jpeg;
}

} // namespace

// A pathway with both a date and a day step says the date once, where the first of them
// stands.
QString BuildView::describe(const FO::Setup &setup, bool second)
{
    QStringList parts;
    const auto said = [&parts](const QString &start) {
        return std::ranges::any_of(parts, [&start](const QString &part) { return part.startsWith(start); });
    };
    for (const FO::Step &step : setup.steps) {
        switch (step.kind) {
        case StepKind::date:
        case StepKind::day:
            if (!said(QStringLiteral("taken")))
                parts.append(QStringLiteral("taken on the ") + (second ? "15th" : "14th"));
            break;
        case StepKind::batch:
            parts.append(QStringLiteral("in batch ") + step.example(second));
            break;
        case StepKind::person:
            parts.append(QStringLiteral("by ") + FO::Step::examplePeople().at(second ? 1 : 0));
            break;
        case StepKind::camera:
            parts.append(QStringLiteral("from camera ") + (second ? "B" : "A"));
            break;
        case StepKind::card:
            parts.append(QStringLiteral("off card ") + (second ? "2" : "1"));
            break;
        case StepKind::locked:
        case StepKind::rated:
        case StepKind::jpeg:
            break;
        }
    }
    return QStringLiteral("A photo ") + parts.join(QStringLiteral(", "));
}

QWidget *BuildView::check()
{
    auto *body = new QWidget(m_page);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(6);
    column->addWidget(note(QStringLiteral("Imagine one photo coming off a card. Say what it is, and this shows the "
                                          "folders it ends up in, so you can check the path does what you want."),
                           body));
    addPhotoChoices(column);
    column->addSpacing(8);
    column->addWidget(heading(QStringLiteral("IT LANDS IN"), body));
    addLanding(column);
    column->addStretch(1);
    return body;
}

// Only what the pathway asks of a photo: the controls of a step it lacks keep their value
// in the sample for when the step comes back.
void BuildView::addPhotoChoices(QVBoxLayout *column)
{
    QWidget *body = column->parentWidget();
    const FO::Setup setup = m_organiser.setup();
    const FO::Sample sample = m_organiser.sample();
    const auto choose = [this, body, column](const QList<std::pair<QString, bool>> &choices,
                                             const std::function<void(FO::Sample &, int)> &write) {
        auto *group = new QButtonGroup(body);
        for (int index = 0; index < choices.size(); ++index) {
            auto *choice = FormLabels::named(new QRadioButton(choices.at(index).first, body), choices.at(index).first);
            choice->setChecked(choices.at(index).second);
            // A long description is cut at the column's edge rather than widening the page
            // past it; the whole of it is in the tooltip.
            choice->setMinimumWidth(1);
            choice->setToolTip(choices.at(index).first);
            group->addButton(choice, index);
            column->addWidget(choice);
        }
        ButtonChoice::onChosen(group, this, [this, write](int index) {
            FO::Sample changed = m_organiser.sample();
            write(changed, index);
            m_organiser.setSample(changed);
        });
    };
    const auto tick = [this, body, column](const QString &text, bool on, bool FO::Sample::*field) {
        auto *box = FormLabels::named(new QCheckBox(text, body), text);
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this, field](bool now) {
            FO::Sample changed = m_organiser.sample();
            changed.*field = now;
            m_organiser.setSample(changed);
        });
        column->addWidget(box);
    };
    if (std::ranges::any_of(setup.steps, [](const FO::Step &step) { return namesAFolder(step.kind); })) {
        column->addSpacing(4);
        column->addWidget(heading(QStringLiteral("THE PHOTO"), body));
        choose({{describe(setup, false), !sample.second}, {describe(setup, true), sample.second}},
               [](FO::Sample &changed, int index) { changed.second = index == 1; });
    }
    if (has(setup, StepKind::locked))
        tick(QStringLiteral("Locked in the camera"), sample.locked, &FO::Sample::locked);
    if (has(setup, StepKind::rated)) {
        static constexpr int stars[] = {0, 3, 5};
        choose({{QStringLiteral("No stars"), sample.stars == 0},
                {QStringLiteral("3 stars in the camera"), sample.stars == 3},
                {QStringLiteral("5 stars in the camera"), sample.stars == 5}},
               [](FO::Sample &changed, int index) { changed.stars = stars[index]; });
    }
    if (has(setup, StepKind::jpeg))
        tick(QStringLiteral("A JPEG"), sample.jpeg, &FO::Sample::jpeg);
}

// The main drive's place, then each folder a level further in; the last is where the
// photo lands.
void BuildView::addLanding(QVBoxLayout *column)
{
    QWidget *body = column->parentWidget();
    const FO::Setup setup = m_organiser.setup();
    auto *place = new ElidedLabel(Qt::ElideMiddle, body);
    place->setAccessibleName(QStringLiteral("Main place"));
    place->setForegroundRole(QPalette::PlaceholderText);
    place->setFullText(m_organiser.mainPlace());
    column->addWidget(place);
    const QStringList path = FO::Tree::path(setup, m_organiser.sample());
    for (int index = 0; index < path.size(); ++index) {
        const bool last = index == path.size() - 1;
        auto *folder = FormLabels::label(last ? QStringLiteral("Lands in") : QStringLiteral("Folder on the way"), body);
        folder->setTextFormat(Qt::PlainText);
        folder->setText(path.at(index));
        if (last) {
            QFont semibold = folder->font();
            semibold.setWeight(QFont::DemiBold);
            folder->setFont(semibold);
            QPalette tinted = folder->palette();
            tinted.setColor(QPalette::WindowText, TreePane::rawTint());
            folder->setPalette(tinted);
        }
        auto *line = new QHBoxLayout;
        line->setContentsMargins(12 * (index + 1), 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(PictureParts::symbol(PictureParts::Thing::folder, 14, TreePane::rawTint(), body));
        line->addWidget(folder, 1);
        column->addLayout(line);
    }
    if (setup.backupMode == FO::Setup::BackupMode::none)
        return;
    auto *backup = new ElidedLabel(Qt::ElideMiddle, body);
    backup->setAccessibleName(QStringLiteral("Backup"));
    backup->setFullText(QStringLiteral("\u2026and its backup goes to the same folders on ") + m_organiser.backupPlace() +
                        QLatin1Char('.'));
    QPalette teal = backup->palette();
    teal.setColor(QPalette::WindowText, SystemColors::teal());
    backup->setPalette(teal);
    column->addWidget(backup);
}
