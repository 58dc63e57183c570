/*
 * Shows the flat keyword list with a search field and the controls to edit, import, export and
 * apply it. An edit works out a new list with KeywordList and passes it to the store's setFlat();
 * the store's flatChanged signal then brings showKeywords() round to refill the view. The view
 * holds just the words that match the search, while m_selection keeps the chosen word as text,
 * apart from any row.
 */
#include "Korvelo/MetadataWindows/Keywords/KeywordsPanel.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordDropRow.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"
#include "Korvelo/MetadataWindows/PanelControls.h"
#include "Korvelo/MetadataWindows/TextFileDialogs.h"
#include "KorveloCore/Metadata/EditingAids/KeywordList.h"
#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

KeywordsPanel::KeywordsPanel(KeywordStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_search(PanelControls::field(QStringLiteral("Search"), QStringLiteral("Search")))
    , m_list(new QListView)
    , m_shown(new QStringListModel(this))
    , m_newWord(PanelControls::field(QStringLiteral("New keyword"), QStringLiteral("New keyword")))
{
    setAccessibleName(QStringLiteral("Keywords"));
    m_list->setAccessibleName(QStringLiteral("Keywords"));
    // Must come before the connection to selectionModel() below: setModel() gives the view a new
    // selection model, and a connection to an earlier one would no longer hear the user's choices.
    m_list->setModel(m_shown);
    m_list->setUniformItemSizes(true); // a list of tens of thousands lays out at once
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view is the delegate's parent and deletes it, so no pointer is kept here. A flat keyword
    // has no place in a tree, hence no hierarchy is passed.
    new KeywordDropRow(m_list, [this](const QModelIndex &row, const QStringList &paths) {
        m_store.applyToFiles({row.data().toString()}, std::nullopt, paths);
    });
    connect(m_list, &QListView::doubleClicked, this,
            [this](const QModelIndex &row) { m_store.apply({row.data().toString()}, std::nullopt); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &KeywordsPanel::choose);
    connect(m_search, &QLineEdit::textChanged, this, &KeywordsPanel::showKeywords);
    connect(m_newWord, &QLineEdit::returnPressed, this, &KeywordsPanel::addWord);
    connect(&m_store, &KeywordStore::flatChanged, this, &KeywordsPanel::showKeywords);

    auto *add = PanelControls::button(QStringLiteral("+"), [this] { addWord(); });
    // The button's label is a bare sign, so assistive technology gets a name in words.
    add->setAccessibleName(QStringLiteral("Add keyword"));
    m_remove = PanelControls::button(QStringLiteral("\u2212"), [this] { removeSelected(); });
    m_remove->setAccessibleName(QStringLiteral("Remove keyword"));
    auto *newRow = new QHBoxLayout;
    newRow->addWidget(m_newWord, 1);
    newRow->addWidget(add);
    newRow->addWidget(m_remove);

    m_addToPhotos = PanelControls::button(QStringLiteral("Add to Photos"), [this] { addSelectedToPhotos(); });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_addToPhotos);
    fileRow->addStretch(1);
    fileRow->addWidget(PanelControls::button(QStringLiteral("Import…"), [this] { importText(); }));
    fileRow->addWidget(PanelControls::button(QStringLiteral("Export…"), [this] { exportText(); }));

    // The list and the button rows were made without a parent; adding them to the panel's layout
    // makes the panel the owner of their widgets.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addLayout(newRow);
    layout->addLayout(fileRow);
    layout->addWidget(PanelControls::helpText(
        QStringLiteral("Double-click a keyword to add it to the selected photos, or to the Info window when it's open. "
                       "Or drag photos from the contact sheet onto it."),
        PanelControls::TextSize::Caption));
    // Comes last because it ends in updateButtons(), which needs m_remove and m_addToPhotos to
    // exist.
    showKeywords();
}

void KeywordsPanel::showKeywords()
{
    const QStringList shown = KeywordList::matching(m_store.flat(), m_search->text());
    // The block lasts to the end of the method, so setCurrentIndex() below does not reach choose()
    // either. That is why updateButtons() is called directly.
    const QSignalBlocker quiet(m_list->selectionModel()); // a reset is no choice of the user's
    m_shown->setStringList(shown);
    if (m_selection) {
        // The row is looked up anew because it shifts with the search: in "Beach, Boat, Rings" the
        // word "Rings" is row 2, and in a search that leaves it alone, row 0. When the search
        // hides it, no row is made current and m_selection stays.
        const qsizetype row = shown.indexOf(*m_selection);
        if (row >= 0)
            m_list->setCurrentIndex(m_shown->index(int(row)));
    }
    updateButtons();
}

void KeywordsPanel::choose(const QModelIndex &row)
{
    // An invalid row means that the view has no current item; the word chosen before is kept.
    if (row.isValid())
        m_selection = row.data().toString();
    updateButtons();
}

void KeywordsPanel::updateButtons()
{
    for (QPushButton *button : {m_remove, m_addToPhotos})
        GreyedReason::enable(*button, m_selection.has_value(), QStringLiteral("Choose a keyword in the list first."));
}

void KeywordsPanel::addWord()
{
    const std::optional<QStringList> added = KeywordList::adding(m_store.flat(), m_newWord->text());
    if (!added)
        return; // blank or already there: the field keeps its text
    // setFlat() emits flatChanged, so the view is refilled before the field is cleared.
    m_store.setFlat(*added);
    m_newWord->clear();
}

void KeywordsPanel::removeSelected()
{
    if (m_selection)
        m_store.setFlat(KeywordList::removing(m_store.flat(), *m_selection));
}

void KeywordsPanel::addSelectedToPhotos()
{
    if (m_selection)
        m_store.apply({*m_selection}, std::nullopt);
}

void KeywordsPanel::importText()
{
    // The callback reads the first path, so it relies on being given at least one.
    TextFileDialogs::open(this, QStringLiteral("Import Keywords"), false,
                          [this](const QStringList &paths) { importFile(paths.front()); });
}

void KeywordsPanel::importFile(const QString &path)
{
    const std::optional<QString> text = TextFileDialogs::utf8Text(path);
    if (!text)
        return; // an unreadable file changes nothing
    // The pieces are merged into the list held now, and the result goes to the store in one call,
    // so the view is refilled once however many keywords the file holds.
    m_store.setFlat(KeywordList::merged(m_store.flat(), KeywordList::pieces(*text)));
}

void KeywordsPanel::exportText()
{
    TextFileDialogs::save(this, QStringLiteral("Export Keywords"), QStringLiteral("Keywords.txt"),
                          [this](const QString &path) { exportFile(path); });
}

void KeywordsPanel::exportFile(const QString &path)
{
    try {
        // Line feeds stand between the keywords and none follows the last: three keywords give two
        // line feeds, and an empty list gives an empty file.
        AtomicFile::write(path, m_store.flat().join(QLatin1Char('\n')).toUtf8());
    } catch (const AtomicFile::Failure &failure) {
        // A failed export is told here and leaves the store as it was, since the list is just
        // read.
        PanelControls::tell(this, QStringLiteral("The keywords couldn't be exported"),
                            failure.sentence() + QLatin1Char('\n') + QDir::toNativeSeparators(path));
    }
}
