#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The desktop's search index, asked for folders and photos anywhere on this computer. One
// narrow contract for the index the desktop keeps (Tracker 3's file miner on the session
// bus); the search words are handed over as values, for the index to bind as statement
// parameters, never to be pasted into a query's text.
class DesktopSearch
{
public:
    struct Item
    {
        QString path;
        bool isFolder = false;
    };

    struct Answer
    {
        // At most `limit`, in the index's order.
        QList<Item> items;
        // Why no index answered ("Desktop search isn't running."); empty when one did.
        QString failure;
    };

    // The most items one search reads.
    static constexpr qsizetype limit = 2000;

    // A search under way; stopping it means its answer never comes.
    class Query
    {
    public:
        virtual ~Query() = default;
        virtual void stop() = 0;
    };

    virtual ~DesktopSearch() = default;

    // Looks for images each of whose `words` occurs, case and accents folded, in the file
    // name or the description, keywords, headline or title the index holds for it, and for
    // folders whose name holds every word. `answered` runs once on the main thread, later
    // than start() returns, unless the query is stopped first.
    virtual std::unique_ptr<Query> start(const QStringList &words, std::function<void(const Answer &)> answered) = 0;
};
