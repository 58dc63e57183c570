/*
 * Shows the keyword tree as an outline with controls to edit it, load and save it, and put its
 * keywords on photos. Each edit builds a whole new tree and passes it to the store's setTree();
 * the treeChanged signal then leads to showTree(), which resets the model and restores the open
 * rows and the selection. The selection is held as a node id, because model indexes do not outlive
 * a reset. Applying by double-click, button or drop goes through choiceFor(), so all three give
 * the same keywords for a node.
 */
#include "Korvelo/MetadataWindows/Keywords/StructuredKeywordsPanel.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordDropRow.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordTreeModel.h"
#include "Korvelo/MetadataWindows/PanelControls.h"
#include "Korvelo/MetadataWindows/TextFileDialogs.h"
#include "KorveloCore/Metadata/EditingAids/StructuredKeywords.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Goes down through open rows only. With A open, B inside it closed and C inside B open, just A is
// collected.
void collectOpen(const QTreeView &outline, const KeywordTreeModel &model, const QModelIndex &parent, QSet<QUuid> &open)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (outline.isExpanded(index)) {
            open.insert(model.idAt(index));
            collectOpen(outline, model, index, open);
        }
    }
}

} // namespace

StructuredKeywordsPanel::StructuredKeywordsPanel(KeywordStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(new KeywordTreeModel(this))
    , m_outline(new QTreeView)
    , m_name(PanelControls::field(QStringLiteral("Name"), QStringLiteral("Name")))
{
    setAccessibleName(QStringLiteral("Structured Keywords"));
    m_outline->setAccessibleName(QStringLiteral("Keyword tree"));
    // The selection model connected to below is created by this call, so the order matters.
    m_outline->setModel(m_model);
    m_outline->setHeaderHidden(true);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setExpandsOnDoubleClick(false); // a double-click applies the keyword
    new KeywordDropRow(m_outline, [this](const QModelIndex &row, const QStringList &paths) { dropOn(row, paths); });
    connect(m_outline, &QTreeView::doubleClicked, this, [this](const QModelIndex &row) { choose(m_model->idAt(row)); });
    // When the view loses its current row the index is invalid, and the id chosen before is kept.
    connect(m_outline->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &row) {
        if (row.isValid())
            m_selection = m_model->idAt(row);
        updateButtons();
    });
    // The store emits treeChanged before it writes the file, so the outline already shows the new
    // tree when a failed write is reported.
    connect(&m_store, &KeywordStore::treeChanged, this, &StructuredKeywordsPanel::showTree);
    // The tree only changes from here, so this panel is where its file's troubles are told.
    connect(&m_store, &KeywordStore::problem, this,
            [this](const QString &message, const QString &details) { PanelControls::tell(this, message, details); });

    auto *create = new QToolButton;
    create->setText(QStringLiteral("Create"));
    create->setAccessibleName(QStringLiteral("Create"));
    // The button has no action of its own; a click opens the menu at once.
    create->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(create);
    // The menu's lambdas capture the panel rather than the selection, so m_selection is read when
    // an entry is picked, not when the menu is built.
    menu->addAction(QStringLiteral("Keyword at top level"), this,
                    [this] { insert(KeywordNode::Kind::Keyword, std::nullopt); });
    menu->addAction(QStringLiteral("Child of selected"), this, [this] { insert(KeywordNode::Kind::Keyword, m_selection); });
    menu->addAction(QStringLiteral("Synonym of selected"), this, [this] { insert(KeywordNode::Kind::Synonym, m_selection); });
    menu->addAction(QStringLiteral("Category at top level"), this,
                    [this] { insert(KeywordNode::Kind::Category, std::nullopt); });
    create->setMenu(menu);
    m_delete = PanelControls::button(QStringLiteral("Delete"), [this] { removeSelected(); });
    auto *editRow = new QHBoxLayout;
    editRow->addWidget(m_name, 1);
    editRow->addWidget(create);
    editRow->addWidget(m_delete);

    // The id is checked on the click as well, because choose() needs a value and m_selection may
    // be empty.
    m_addToPhotos = PanelControls::button(QStringLiteral("Add to Photos"), [this] {
        if (m_selection)
            choose(*m_selection);
    });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_addToPhotos);
    fileRow->addStretch(1);
    fileRow->addWidget(PanelControls::button(QStringLiteral("Load…"), [this] { load(false); }));
    fileRow->addWidget(PanelControls::button(QStringLiteral("Merge…"), [this] { load(true); }));
    fileRow->addWidget(PanelControls::button(QStringLiteral("Save…"), [this] { save(); }));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(m_outline, 1);
    layout->addLayout(editRow);
    layout->addLayout(fileRow);
    layout->addWidget(PanelControls::helpText(
        QStringLiteral("Adds the keyword and its synonyms, plus its place in the tree for Lightroom "
                       "(Wedding|Ceremony|Rings). Double-click for the selected photos, or drag photos from the "
                       "contact sheet onto it."),
        PanelControls::TextSize::Caption));
    // The first fill ends in updateButtons(), so it has to wait until both buttons exist. The
    // model is still empty here, so no open rows are collected.
    showTree();
}

// A new tree keeps the rows the user opened and the selection, by node id.
void StructuredKeywordsPanel::showTree()
{
    QSet<QUuid> open;
    // Must run before setTree(), whose reset makes the view forget which rows are open. The ids
    // are read from the old model and looked up in the new one.
    collectOpen(*m_outline, *m_model, {}, open);
    // Resetting the model and restoring the row are not choices of the user's. The block holds to
    // the end of the method, so the buttons are updated directly below.
    const QSignalBlocker quiet(m_outline->selectionModel());
    m_model->setTree(m_store.tree());
    // An id that is gone from the new tree gives an invalid index, which expand() ignores.
    for (const QUuid &id : std::as_const(open))
        m_outline->expand(m_model->indexOf(id));
    // If the selected node is gone, the invalid index leaves the outline with no current row.
    if (m_selection)
        m_outline->setCurrentIndex(m_model->indexOf(*m_selection));
    updateButtons();
}

void StructuredKeywordsPanel::updateButtons()
{
    for (QPushButton *button : {m_delete, m_addToPhotos})
        GreyedReason::enable(*button, m_selection.has_value(), QStringLiteral("Choose a keyword in the list first."));
}

// What applying the node with `id` gives, worked out from the tree as it is now.
std::optional<StructuredKeywords::Choice> StructuredKeywordsPanel::choiceFor(const QUuid &id) const
{
    // The path is looked up in the store's tree by id, so it does not depend on the model's rows.
    // An id that the tree no longer holds gives no choice, and the callers then apply nothing.
    const std::optional<QList<KeywordNode>> path = StructuredKeywords::pathTo(id, m_store.tree());
    if (!path)
        return std::nullopt;
    return StructuredKeywords::choose(*path);
}

void StructuredKeywordsPanel::choose(const QUuid &id)
{
    if (const std::optional<StructuredKeywords::Choice> choice = choiceFor(id))
        m_store.apply(choice->keywords, choice->hierarchy);
}

// The row is turned into a node id at once, and the rest works as for a double-click, except that
// the dropped files take the place of the selected photos.
void StructuredKeywordsPanel::dropOn(const QModelIndex &row, const QStringList &paths)
{
    if (const std::optional<StructuredKeywords::Choice> choice = choiceFor(m_model->idAt(row)))
        m_store.applyToFiles(choice->keywords, choice->hierarchy, paths);
}

void StructuredKeywordsPanel::insert(KeywordNode::Kind kind, const std::optional<QUuid> &parent)
{
    const QString name = UnicodeText::trimSpaces(m_name->text());
    // A name of nothing but spaces adds no node, and the field keeps its text.
    if (name.isEmpty())
        return;
    const KeywordNode node(name, kind);
    // With a parent, StructuredKeywords works out the tree with the node placed under it. Without
    // one, the node is appended after the last top-level node.
    if (parent)
        m_store.setTree(StructuredKeywords::adding(node, *parent, m_store.tree()));
    else
        m_store.setTree(m_store.tree() + QList<KeywordNode>{node});
    // Reached after the tree was handed to the store, so the field is ready for the next name.
    m_name->clear();
}

void StructuredKeywordsPanel::removeSelected()
{
    // As with the other edits, the store's tree is not changed in place: a new one is worked out
    // and stored whole, which redraws the outline and writes the file.
    if (m_selection)
        m_store.setTree(StructuredKeywords::removing(*m_selection, m_store.tree()));
}

void StructuredKeywordsPanel::load(bool merge)
{
    // The merge flag is copied into the callback, which must be given at least one path because it
    // reads the first.
    TextFileDialogs::open(this, merge ? QStringLiteral("Merge Keywords") : QStringLiteral("Load Keywords"), false,
                          [this, merge](const QStringList &paths) { loadFile(paths.front(), merge); });
}

void StructuredKeywordsPanel::loadFile(const QString &path, bool merge)
{
    const std::optional<QString> text = TextFileDialogs::utf8Text(path);
    if (!text)
        return; // an unreadable file changes nothing
    const QList<KeywordNode> parsed = StructuredKeywords::parse(*text);
    // Merging appends the file's top-level nodes after the present ones and does not join equal
    // names: three nodes and a file of two give five, and a "Wedding" in both stands there twice.
    // Loading replaces the whole tree. Either way the store writes the result to its own file.
    m_store.setTree(merge ? m_store.tree() + parsed : parsed);
}

void StructuredKeywordsPanel::save()
{
    TextFileDialogs::save(this, QStringLiteral("Save Keywords"), QStringLiteral("StructuredKeywords_UTF-8.txt"),
                          [this](const QString &path) { saveFile(path); });
}

void StructuredKeywordsPanel::saveFile(const QString &path)
{
    try {
        // Writes a copy in the same text form as the store's own tree file. The store is just
        // read, so saving here neither changes the tree nor emits treeChanged.
        AtomicFile::write(path, StructuredKeywords::serialize(m_store.tree()).toUtf8());
    } catch (const AtomicFile::Failure &failure) {
        // This failure concerns the file the user chose, so it is told here and not through the
        // store's problem signal.
        PanelControls::tell(this, QStringLiteral("The keyword tree couldn't be saved"),
                            failure.sentence() + QLatin1Char('\n') + QDir::toNativeSeparators(path));
    }
}
