#pragma once

#include "KorveloCore/Metadata/EditingAids/KeywordNode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Defaults;

// The user's two keyword vocabularies, shared by both keyword panels: the flat list
// (setting "keywordList") and the keyword tree ("StructuredKeywords_UTF-8.txt" in the
// support folder). Every change is stored at once; loading writes nothing.
//
// The tree file is the user's work, so it is never lost to a write: a file that could not
// be read as UTF-8 at start is set aside as "<name>.damaged-<time>" before the first change
// replaces it (said once), and a failed write keeps the tree in memory and says which file
// and why. The panels show what the store says (see problem()).
//
// The store only keeps keywords; the main window controller installs `add` and `drop`,
// which put them on photos.
//
// Main thread only.
class KeywordStore : public QObject
{
    Q_OBJECT

public:
    // The process-wide store on the standard settings and support folder, loaded on first use.
    static KeywordStore &shared();
    // "StructuredKeywords_UTF-8.txt" in the support folder.
    static QString standardTreeFile();

    // A store on `settings` (which must outlive it) and `treeFile`, loaded now.
    KeywordStore(Defaults &settings, const QString &treeFile);

    const QStringList &flat() const { return m_flat; }
    // Stores the whole list in "keywordList", as given.
    void setFlat(const QStringList &keywords);

    const QList<KeywordNode> &tree() const { return m_tree; }
    // Takes the tree and writes the tree file; a failure is told through problem() and
    // the tree stays as given.
    void setTree(const QList<KeywordNode> &tree);

    QString treeFile() const { return m_treeFile; }

    // Applies keywords (and a Lightroom hierarchy) to the photos the user means: a
    // double-click or "Add to Photos". Installed by the main window controller.
    std::function<void(const QStringList &keywords, const std::optional<QString> &hierarchy)> add;
    // Applies keywords to the dropped photo files. Installed by the main window controller.
    std::function<void(const QStringList &keywords, const std::optional<QString> &hierarchy,
                       const QStringList &paths)>
        drop;

    // Calls `add` when one is installed.
    void apply(const QStringList &keywords, const std::optional<QString> &hierarchy) const;
    // Calls `drop` when one is installed.
    void applyToFiles(const QStringList &keywords, const std::optional<QString> &hierarchy,
                      const QStringList &paths) const;

signals:
    void flatChanged();
    void treeChanged();
    // Something the user must hear about the tree file: a failed write, or an unreadable
    // file set aside. `message` is the headline, `details` names the file and the reason.
    void problem(const QString &message, const QString &details);

private:
    void load();
    void writeTree();
    void setDamagedFileAside();

    Defaults &m_settings;
    const QString m_treeFile;
    QStringList m_flat;
    QList<KeywordNode> m_tree;
    // The tree file held something that is not UTF-8 text: moved aside before the first write.
    bool m_damaged = false;
};
