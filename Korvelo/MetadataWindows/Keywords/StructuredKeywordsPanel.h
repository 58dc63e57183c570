#pragma once

#include "KorveloCore/Metadata/EditingAids/StructuredKeywords.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class KeywordStore;
class KeywordTreeModel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The "Structured Keywords" panel: the keyword tree of categories, keywords and synonyms,
// edited, loaded, merged and saved as text, and applied to photos with the keyword's
// synonyms and its place in the tree for Lightroom ("Wedding|Ceremony|Rings"). Every
// change of the tree goes straight to the store, which writes the tree file; what the
// store can't write is said here.
//
// Main thread only.
class StructuredKeywordsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit StructuredKeywordsPanel(KeywordStore &store, QWidget *parent = nullptr);

    std::optional<QUuid> selection() const { return m_selection; }

    // Applies the node with `id` through the store's `add`; nothing when the tree lacks it.
    void choose(const QUuid &id);
    // Makes a node from the trimmed "Name" field: at the top, or under the node `parent`.
    void insert(KeywordNode::Kind kind, const std::optional<QUuid> &parent);
    // "Delete": removes the selected node with everything below it.
    void removeSelected();
    // "Load…" (the tree becomes the file's) or "Merge…" (the file's roots are appended).
    void load(bool merge);
    // "Save…": writes the tree to a file the user picks.
    void save();

    // The file steps of load(merge) and save(); a file that isn't UTF-8 changes nothing.
    void loadFile(const QString &path, bool merge);
    void saveFile(const QString &path);

private:
    void showTree();
    std::optional<StructuredKeywords::Choice> choiceFor(const QUuid &id) const;
    void dropOn(const QModelIndex &row, const QStringList &paths);
    void updateButtons();

    KeywordStore &m_store;
    std::optional<QUuid> m_selection;
    KeywordTreeModel *m_model;
    QTreeView *m_outline;
    QLineEdit *m_name;
    QPushButton *m_delete;
    QPushButton *m_addToPhotos;
};
