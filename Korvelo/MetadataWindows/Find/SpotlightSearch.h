#pragma once

#include "Platform/Desktop/DesktopSearch.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// "Search this computer": one desktop search at a time and the hits of the last one to
// finish, folders first. Lives as long as the main window, whatever its panel does.
//
// Main thread only.
class SpotlightSearch : public QObject
{
    Q_OBJECT

public:
    struct Hit
    {
        QString id;      // the item's path
        QString name;    // its last path component
        QString folder;  // the path of the folder holding it
        bool isFolder = false;

        static Hit from(const DesktopSearch::Item &item);
        friend bool operator==(const Hit &, const Hit &) = default;
    };

    explicit SpotlightSearch(DesktopSearch &index, QObject *parent = nullptr);
    ~SpotlightSearch() override;

    const QList<Hit> &hits() const { return m_hits; }
    bool isSearching() const { return m_query != nullptr; }
    QString text() const { return m_text; }
    // The search field's edits, without searching.
    void setText(const QString &text);

    // Searches for the words of `text` (split at spaces only), replacing the search under
    // way. Without a word the list empties and no search runs.
    void run(const QString &text);

    // What the status line says: the search under way, the index's failure, the hint
    // for an empty text, or the summary of the hits.
    QString status() const;

    // Folders first, then by the holding folder's path, then by name, each compared by
    // code points after canonical decomposition (capitals before small letters); equal
    // hits keep their order.
    static QList<Hit> ordered(QList<Hit> hits);
    // "2 folders, 15 photos", "1 photo".
    static QString summary(const QList<Hit> &hits);

    // Opens a hit: the folder as a contact sheet, a photo in its folder's. Set by the main
    // window.
    std::function<void(const QString &path)> onOpen;

signals:
    // The searching state, the text or the failure changed; after hitsChanged when the
    // hits did too.
    void changed();
    // A new list of hits, maybe empty.
    void hitsChanged();

private:
    void finish(const DesktopSearch::Answer &answer);

    DesktopSearch &m_index;
    QList<Hit> m_hits;
    QString m_text;
    QString m_failure;
    std::unique_ptr<DesktopSearch::Query> m_query;
};
