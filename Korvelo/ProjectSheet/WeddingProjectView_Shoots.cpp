/*
 * Builds the editable list of shoots, one row of controls per shoot in m_form.shoots. The form is
 * the store: a row starts from its shoot's values, and each edit finds the shoot again by id
 * through shootOf(), changes it and calls refresh(). Edits leave the rows standing, so a text
 * field keeps its focus while the user types. A change in which shoots are listed needs
 * rebuildShoots(), which throws out the rows and makes new ones.
 */
#include "Korvelo/ProjectSheet/WeddingProjectView.h"

#include "Korvelo/ProjectSheet/WeddingSeasonForm.h"
#include "KorveloCore/Projects/WeddingList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QComboBox *daysPicker(const Project::Shoot &shoot, QWidget *parent)
{
    auto *days = new QComboBox(parent);
    days->setAccessibleName(QStringLiteral("Days"));
    days->setToolTip(QStringLiteral("Multi-day wedding?"));
    days->addItem(QStringLiteral("Just 1 day"), 1);
    for (int count = 2; count <= WeddingList::maxDays; ++count)
        days->addItem(QStringLiteral("%1 days").arg(count), count);
    // A longer wedding from the project file shows as the longest choice and keeps its
    // days until the user picks.
    const qint64 shown = std::clamp<qint64>(shoot.days.value_or(1), 1, WeddingList::maxDays);
    // Item 0 stands for 1 day, so the index is one less: 3 days select index 2, and a shoot
    // without days selects index 0.
    days->setCurrentIndex(int(shown) - 1);
    return days;
}

} // namespace

void WeddingProjectView::rebuildShoots()
{
    // Taken out at once and deleted later: the button pressed may be inside a row that goes.
    while (QLayoutItem *item = m_shootRowsLayout->takeAt(0)) {
        QWidget *row = item->widget();
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
        // takeAt() hands over the layout item, which doesn't own its widget, so the two are
        // disposed of separately.
        delete item;
    }
    for (const Project::Shoot &shoot : std::as_const(m_form.shoots))
        m_shootRowsLayout->addWidget(shootRow(shoot));
    refresh();
}

// Gives a pointer into m_form.shoots, or null once no shoot has the id. Use it at once: adding,
// removing or sorting shoots can leave it pointing at another shoot or at nothing.
Project::Shoot *WeddingProjectView::shootOf(const QUuid &id)
{
    const auto found = std::find_if(m_form.shoots.begin(), m_form.shoots.end(),
                                    [&](const Project::Shoot &shoot) { return shoot.id == id; });
    return found == m_form.shoots.end() ? nullptr : &*found;
}

QWidget *WeddingProjectView::shootRow(const Project::Shoot &shoot)
{
    auto *row = new QWidget(m_shootRows);
    row->setAccessibleName(QStringLiteral("Shoot"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QUuid id = shoot.id;
    // Every edit goes to the shoot of this row's id: rows and list order may differ.
    const auto change = [this, id](const std::function<void(Project::Shoot &)> &edit) {
        // A row taken out lives on until the event loop deletes it; a signal that still arrives
        // after its shoot has gone is dropped here.
        if (Project::Shoot *target = shootOf(id)) {
            edit(*target);
            refresh();
        }
    };

    auto *date = new QDateEdit(shoot.date.toLocalTime().date(), row);
    date->setAccessibleName(QStringLiteral("Shoot date"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    date->setFixedWidth(110);
    // Only the day changes: a shoot on 14 June at 15:30 moved to the 15th is still at 15:30 local
    // time.
    connect(date, &QDateEdit::userDateChanged, this, [change](QDate day) {
        change([&](Project::Shoot &target) { target.date = QDateTime(day, target.date.toLocalTime().time()); });
    });

    auto *clients = new QLineEdit(shoot.clients, row);
    clients->setAccessibleName(QStringLiteral("Clients"));
    clients->setPlaceholderText(QStringLiteral("Clients: ") + WeddingSeasonForm::exampleCouple());
    // textEdited fires for typing, not for setText(). The text is stored as typed, and cleaned()
    // trims it later.
    connect(clients, &QLineEdit::textEdited, this,
            [change](const QString &text) { change([&](Project::Shoot &target) { target.clients = text; }); });

    auto *kind = new QComboBox(row);
    kind->setAccessibleName(QStringLiteral("Kind"));
    kind->addItems(Project::Shoot::kinds());
    // indexOf() gives -1 for a kind not in the list; the first kind is then shown, but the shoot
    // keeps its own until the user picks one.
    kind->setCurrentIndex(std::max<qsizetype>(Project::Shoot::kinds().indexOf(shoot.kind), 0));
    kind->setFixedWidth(110);

    // The days of a wedding, or an empty space of the same width so the columns line up.
    auto *daysSlot = new QStackedWidget(row);
    daysSlot->setFixedWidth(100);
    auto *blank = new QWidget(daysSlot);
    QComboBox *days = daysPicker(shoot, daysSlot);
    daysSlot->addWidget(blank);
    daysSlot->addWidget(days);
    daysSlot->setCurrentWidget(shoot.kind == WeddingSeasonForm::weddingKind ? static_cast<QWidget *>(days) : blank);
    // One day is stored as no value: index 0 gives count 1 and clears the days, index 2 gives
    // count 3 and stores 3.
    connect(days, &QComboBox::activated, this, [change, days](int index) {
        const int count = days->itemData(index).toInt();
        change([&](Project::Shoot &target) { target.days = count > 1 ? std::optional<qint64>(count) : std::nullopt; });
    });
    // The days stay in the shoot when another kind is picked, so going back to a wedding still has
    // them; cleaned() leaves them out for other kinds.
    connect(kind, &QComboBox::activated, this, [change, kind, daysSlot, days, blank] {
        const QString chosen = kind->currentText();
        daysSlot->setCurrentWidget(chosen == WeddingSeasonForm::weddingKind ? static_cast<QWidget *>(days) : blank);
        change([&](Project::Shoot &target) { target.kind = chosen; });
    });

    auto *second = new QLineEdit(shoot.second, row);
    second->setAccessibleName(QStringLiteral("Second shooter"));
    second->setPlaceholderText(QStringLiteral("Second shooter"));
    second->setFixedWidth(140);
    connect(second, &QLineEdit::textEdited, this,
            [change](const QString &text) { change([&](Project::Shoot &target) { target.second = text; }); });

    auto *remove = new QToolButton(row);
    remove->setAccessibleName(QStringLiteral("Remove shoot"));
    remove->setIcon(
        QIcon::fromTheme(QStringLiteral("list-remove"), style()->standardIcon(QStyle::SP_DialogCloseButton)));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Take this shoot off the list (its folders and photos stay)"));
    connect(remove, &QToolButton::clicked, this, [this, id] {
        m_form.shoots.removeIf([&](const Project::Shoot &shoot) { return shoot.id == id; });
        rebuildShoots();
    });

    line->addWidget(date);
    line->addWidget(clients, 1);
    line->addWidget(kind);
    line->addWidget(daysSlot);
    line->addWidget(second);
    line->addWidget(remove);
    return row;
}
