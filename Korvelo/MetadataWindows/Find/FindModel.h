#pragma once

#include "KorveloCore/Metadata/EditingAids/FindQuery.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// One Find or Find and Replace panel: the query being edited, the replacement, the scope,
// and the one-line report of the last run. The run itself is the main window's: it reads
// the query once when it starts, searches in the background and reports back here, on the
// main thread, in the texts below, so the panel and the run never word a report twice.
//
// Main thread only.
class FindModel : public QObject
{
    Q_OBJECT

public:
    // Remembers "Show only the matches"; on when never written.
    static const QString switchViewKey; // "findSwitchView"

    // The places of the "Look in:" boxes, in their order: the two pseudo-fields, then the
    // IPTC fields by the names the field table gives them.
    static const QStringList &places();
    // The fourteen IPTC places: what "Find Metadata..." looks in.
    static QSet<QString> metadataPlaces();

    explicit FindModel(bool replace, QObject *parent = nullptr);

    const FindQuery &query() const { return m_query; }
    void setQuery(const FindQuery &query);
    // The open panel asked again for a set of places: exactly those are ticked, the text
    // and the other options stay.
    void lookOnlyIn(const QSet<QString> &places);
    void setPlace(const QString &place, bool ticked);

    QString replacement() const { return m_replacement; }
    void setReplacement(const QString &replacement);
    bool selectedOnly() const { return m_selectedOnly; }
    void setSelectedOnly(bool selectedOnly);
    bool switchToSelected() const { return m_switchToSelected; }
    // Also stored as the setting, for the next panel and launch.
    void setSwitchToSelected(bool switchToSelected);
    bool replaceMode() const { return m_replaceMode; }
    QString result() const { return m_result; }
    void setResult(const QString &result);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    // Set by the main window right after making the model: runs the search (`replace`
    // off) or the replacement. Returns at once. While empty, asking for a run does nothing.
    std::function<void(FindModel &model, bool replace)> run;
    void start(bool replace);

    // The reports, as the run writes them into `result`. Counts of words read are grouped
    // in the user's locale; the others are plain.
    static QString searching(qsizetype photos);                   // "Searching 3 photos…"
    static QString readingWords(qsizetype photos);                // "Reading the words in 40 photos (only the first time)…"
    static QString readingProgress(qsizetype done, qsizetype of); // "Reading the words in photos: 25 of 40…"
    // "1 match.", "No matches.", with the tail for photos of projects not read for words.
    static QString found(qsizetype matches, qsizetype unread);
    static QString nothingToReplace();                            // "Nothing to replace."
    static QString replacing(qsizetype photos);                   // "Replacing in 2 photos…"
    static QString replaced(qsizetype photos);                    // "Replaced in 2 photos."
    static QString notSaved(qsizetype failures, const QString &firstMessage);

signals:
    // Any of the values above changed.
    void changed();

private:
    FindQuery m_query;
    QString m_replacement;
    bool m_selectedOnly = false;
    bool m_switchToSelected;
    const bool m_replaceMode;
    QString m_result;
    bool m_busy = false;
};
