#include "Korvelo/FolderOrganiser/Sheet/SelectsOptions.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/FolderOrganiser/Sheet/WordField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel *secondaryText(const QString &text, QWidget *parent)
{
    QLabel *label = FormLabels::secondary(FormLabels::label(text, parent));
    label->setText(text);
    return label;
}

} // namespace

SelectsOptions::SelectsOptions(FO::Organiser &organiser, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
{
    setAccessibleName(QStringLiteral("Selects options"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(4);
    auto *called = new QHBoxLayout;
    called->addWidget(new QLabel(QStringLiteral("Called"), this));
    called->addWidget(new WordField(m_organiser, QStringLiteral("selects"), QStringLiteral("Selects folder name"), this),
                      1);
    column->addLayout(called);
    addPlaces(column);
    addSortChoices(column);
}

void SelectsOptions::addPlaces(QVBoxLayout *column)
{
    auto *group = new QButtonGroup(this);
    const FO::Setup setup = m_organiser.setup();
    column->addSpacing(4);
    const QList<FO::Setup::Choice> places = setup.selectsPlaces();
    for (int index = 0; index < places.size(); ++index) {
        const FO::Setup::Choice &place = places.at(index);
        auto *choice = new QRadioButton(place.label, this);
        choice->setAccessibleName(place.label);
        choice->setChecked(place.key == setup.selectsPlace());
        group->addButton(choice, index);
        column->addWidget(choice);
    }
    ButtonChoice::onChosen(group, this, [this, places](int index) {
        FO::Setup changed = m_organiser.setup();
        changed.selectsAt = places.at(index).key;
        m_organiser.setSetup(changed);
    });
    column->addSpacing(4);
}

// A level ticked under another place stays in the answers: it counts again when the
// place that offers it comes back.
void SelectsOptions::addSortChoices(QVBoxLayout *column)
{
    const FO::Setup setup = m_organiser.setup();
    const QList<FO::Setup::Choice> levels = setup.selectsSortChoices();
    if (levels.isEmpty())
        return;
    column->addWidget(secondaryText(QStringLiteral("Inside it, sort the picks by:"), this));
    for (const FO::Setup::Choice &level : levels) {
        auto *sort = new QCheckBox(level.label, this);
        sort->setAccessibleName(level.label);
        sort->setAccessibleDescription(QStringLiteral("Sort the picks by"));
        sort->setChecked(setup.selectsBy.contains(level.key));
        connect(sort, &QCheckBox::toggled, this, [this, key = level.key](bool on) {
            FO::Setup changed = m_organiser.setup();
            changed.selectsBy.removeAll(key);
            if (on)
                changed.selectsBy.append(key);
            m_organiser.setSetup(changed);
        });
        column->addWidget(sort);
    }
    column->addWidget(secondaryText(QStringLiteral("Leave them all off to have the picks straight inside."), this));
}
