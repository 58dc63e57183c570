/*
 * Shows the state held by a SpotlightSearch and turns the user's actions into calls on it. Typing
 * goes to setText() and Return to run(); the search reports back through two signals, changed for
 * the field, spinner and status line, hitsChanged for the list. List items carry the hit's path,
 * and the double click and both buttons work from that path alone. Text and hits stay with the
 * search, so a panel made later starts with what the search holds by then.
 */
#include "Korvelo/MetadataWindows/Find/SpotlightResultsView.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/MetadataWindows/PanelControls.h"
#include "Korvelo/MetadataWindows/Find/SpotlightSearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace {

// Item data slot for the hit's path: listHits() writes it, selection() and the double click read
// it back.
constexpr int pathRole = Qt::UserRole;

} // namespace

SpotlightResultsView::SpotlightResultsView(SpotlightSearch &search, QWidget *parent)
    : QWidget(parent)
    , m_search(search)
    , m_field(PanelControls::field(QStringLiteral("Search this computer"), QStringLiteral("Search this computer")))
    , m_spinner(new QProgressBar)
    , m_status(PanelControls::helpText(QString(), PanelControls::TextSize::Caption))
    , m_list(new QListWidget)
{
    setAccessibleName(QStringLiteral("Search this computer"));
    m_field->setText(search.text());
    // textEdited fires for the user's typing only, so the setText() in follow() does not come back
    // here as an edit.
    connect(m_field, &QLineEdit::textEdited, &m_search, &SpotlightSearch::setText);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_search.run(m_search.text()); });
    m_spinner->setAccessibleName(QStringLiteral("Searching"));
    // A range of 0 to 0 makes Qt draw a busy indicator instead of a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(16, 16);
    m_status->setWordWrap(false);
    m_list->setAccessibleName(QStringLiteral("Hits"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { open(item->data(pathRole).toString()); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SpotlightResultsView::showButtons);
    m_show = PanelControls::button(QStringLiteral("Show in File Manager"), [this] { UnopenedNotice::tell(this, FileManager::showItems({selection()})); });
    m_open = PanelControls::button(QStringLiteral("Open Contact Sheet"), [this] { open(selection()); });
    m_open->setDefault(true);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_field, 1);
    searchRow->addWidget(m_spinner);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_show);
    buttons->addWidget(m_open);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(searchRow);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(&m_search, &SpotlightSearch::changed, this, &SpotlightResultsView::follow);
    connect(&m_search, &SpotlightSearch::hitsChanged, this, &SpotlightResultsView::listHits);
    // The signals tell only of later changes, so what the search already holds is drawn once by
    // hand. The buttons must exist by now, because listHits() ends in showButtons().
    listHits();
    follow();
}

QString SpotlightResultsView::selection() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->data(pathRole).toString();
}

void SpotlightResultsView::follow()
{
    // setText() moves the cursor to the end, and changed follows each keystroke. Comparing first
    // leaves the cursor alone while someone types in the middle of the text.
    if (m_field->text() != m_search.text())
        m_field->setText(m_search.text());
    m_spinner->setVisible(m_search.isSearching());
    m_status->setText(m_search.status());
    m_status->setAccessibleName(m_status->text());
}

void SpotlightResultsView::listHits()
{
    // Read before clear() deletes the items. The selection is carried over by path, so it survives
    // a new order and is dropped when the path is no longer among the hits.
    const QString selected = selection();
    m_list->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon photoIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const SpotlightSearch::Hit &hit : m_search.hits()) {
        // Two lines: the name, then the folder that holds it.
        auto *item = new QListWidgetItem(hit.isFolder ? folderIcon : photoIcon, hit.name + QLatin1Char('\n') + hit.folder);
        item->setData(pathRole, hit.id);
        item->setData(Qt::AccessibleTextRole, hit.name);
        item->setData(Qt::AccessibleDescriptionRole, hit.folder);
        m_list->addItem(item);
        // An item can be selected only once it belongs to a list, hence after addItem().
        if (hit.id == selected)
            item->setSelected(true);
    }
    // Called outright, because a fill that selects nothing, like the first one on an empty list,
    // need not send a selection signal.
    showButtons();
}

void SpotlightResultsView::showButtons()
{
    for (QPushButton *button : {m_show, m_open})
        GreyedReason::enable(*button, !selection().isEmpty(), QStringLiteral("Choose a photo in the list first."));
}

void SpotlightResultsView::open(const QString &path)
{
    // The path is empty when nothing is selected, and calling an unset std::function would throw.
    if (!path.isEmpty() && m_search.onOpen)
        m_search.onOpen(path);
}
