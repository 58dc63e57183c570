#pragma once

#include <QWidget>

#include <optional>

class KeywordStore;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

// The "Keywords" panel: the flat keyword list, searched, added to and pruned, imported
// from and exported to text files, and applied to photos by a double-click, "Add to
// Photos" or a drop of photos on a row. Every change goes straight to the store.
//
// Main thread only.
class KeywordsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KeywordsPanel(KeywordStore &store, QWidget *parent = nullptr);

    // The selected keyword; it stays selected while the search hides it.
    std::optional<QString> selection() const { return m_selection; }

    // "+" or Return in "New keyword": adds the trimmed word unless it is empty or held.
    void addWord();
    // "Import…": asks for a text file and merges its keywords into the list.
    void importText();
    // "Export…": asks where to write the list, one keyword a line.
    void exportText();

    // Merges the keywords of a text file; an unreadable or non-UTF-8 file changes nothing.
    void importFile(const QString &path);
    // Writes the whole list (whatever the search shows) to `path`; says so when it fails.
    void exportFile(const QString &path);

private:
    void showKeywords();
    void choose(const QModelIndex &row);
    void removeSelected();
    void addSelectedToPhotos();
    void updateButtons();

    KeywordStore &m_store;
    std::optional<QString> m_selection;
    QLineEdit *m_search;
    QListView *m_list;
    QStringListModel *m_shown;
    QLineEdit *m_newWord;
    QPushButton *m_remove;
    QPushButton *m_addToPhotos;
};
