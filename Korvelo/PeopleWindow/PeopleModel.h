#pragma once

#include "KorveloCore/Analysis/PeopleGrouper.h"
#include "KorveloCore/Projects/Project.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class PeopleScanner;
class QWidget;
struct PeopleEdits;

// What one People window shows: the people the scanner grouped for a project, narrowed to
// a scope (a day, a folder), searched by name, and the user's corrections (names, merges,
// people carried from another project) saved to the project's people edits and followed
// by a regroup. The people themselves change only when the scanner says so.
//
// Scopes select photos by their path relative to the project folder: "" every photo,
// "<folder>/" that folder and its subfolders, "=<folder>/" that folder alone ("=" for
// the project folder itself).
//
// Threads: main thread only; head pictures are cut on the global pool.
class PeopleModel : public QObject
{
    Q_OBJECT

public:
    struct Scope
    {
        QString label;
        QString prefix;
        friend bool operator==(const Scope &, const Scope &) = default;
    };
    // What an import reports to the user.
    struct Report
    {
        QString message;
        QString informative;
    };
    using Open = std::function<void(const PeopleGrouper::Person &person, const QString &folder, bool recursive)>;

    static inline const QString notAPeopleFile = QStringLiteral("That isn't a Korvelo People file.");
    // No people file comes near this; a bigger file is refused unread.
    static constexpr qint64 largestPeopleFile = 16 * 1024 * 1024;

    // Starts the scan the window needs: of the whole project when it has no people yet,
    // or of the folder's photos (those below it too with `recursive`).
    PeopleModel(const Project &project, const std::optional<QString> &folder, bool recursive,
                PeopleScanner &scanner, QObject *parent = nullptr);
    ~PeopleModel() override;

    const Project &project() const { return m_project; }
    bool isLoose() const { return m_loose; }
    // The scanner's people for the project again.
    void reload();
    // (done, total) of the project's running scan.
    std::optional<std::pair<int, int>> progress() const;
    bool isScanning() const;

    QList<Scope> scopes() const;
    const QString &scope() const { return m_scope; }
    void setScope(const QString &scope);
    QString scopeFolder() const;
    bool inScope(const QString &relativePath) const;

    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    bool showSingles() const { return m_showSingles; }
    void setShowSingles(bool show);

    const QList<PeopleGrouper::Person> &people() const { return m_people; }
    int count(const PeopleGrouper::Person &person) const;
    QList<PeopleGrouper::Person> shown() const;
    int singles() const;
    int named() const;
    // The person's face cut from its best photo in scope; none until it is ready (asking
    // starts the cutting, once per face).
    std::optional<QImage> head(const PeopleGrouper::Person &person);

    const std::optional<QString> &editing() const { return m_editing; }
    void setEditing(const std::optional<QString> &id);
    // (dragged id, target id) waiting for the user's yes.
    const std::optional<std::pair<QString, QString>> &mergeAsk() const { return m_mergeAsk; }
    void setMergeAsk(const std::optional<std::pair<QString, QString>> &ask);

    // An empty or blank name takes the person's name away.
    void setName(const PeopleGrouper::Person &person, const QString &name);
    void merge(const QString &mergedID, const QString &intoID);

    // Asks, then saves the named people to a file the user chooses.
    void exportPeople(QWidget *window);
    // Reads a people file the user chooses and reports who it recognised.
    void importPeople(QWidget *window);
    // The people file of the named people; the failure's text when it can't be written.
    std::optional<QString> writeExport(const QString &path) const;
    // Folds the people of the file into the project's known people, regroups, then hands
    // `report` what to tell the user (also when the file is refused).
    void importFrom(const QString &path, std::function<void(const Report &)> report);
    // The question asked before an export of `named` people.
    static QString exportQuestion(int named);

    // The project's photo files in the folder (and below it with `recursive`).
    static QStringList files(const QString &folder, bool recursive, const Project &project);

    Open open;

signals:
    // Any shown value changed.
    void changed();
    // A head picture was cut: only the tiles' pictures changed, not who is shown or their counts.
    void headCut();

private:
    void announce();
    std::optional<PeopleGrouper::Person> person(const QString &id) const;
    // Reads, changes and saves the project's people edits.
    void save(const std::function<void(PeopleEdits &)> &change);
    void cutHead(const PeopleGrouper::FaceRef &face);

    Project m_project;
    PeopleScanner &m_scanner;
    QString m_key;
    QString m_scope;
    std::optional<Scope> m_folderScope;
    QString m_search;
    bool m_showSingles = false;
    QList<PeopleGrouper::Person> m_people;
    QHash<QString, QImage> m_heads;
    std::optional<QString> m_editing;
    std::optional<std::pair<QString, QString>> m_mergeAsk;
    QSet<QString> m_loading;
    quint64 m_observer = 0;
    bool m_loose = false;
};
