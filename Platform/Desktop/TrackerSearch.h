#pragma once

#include "Platform/Desktop/DesktopSearch.h"

// The desktop search of GNOME and most other Linux desktops: Tracker 3's file miner, asked
// over the session bus in SPARQL. The words are bound as statement parameters (~w0,
// ~w1, ...), so quotes, backslashes and SPARQL syntax in them are only ever text to look
// for; the index folds case and accents of both the words and its texts. The query runs on the thread pool;
// stopping it cancels it and drops its answer.
class TrackerSearch : public DesktopSearch
{
public:
    // `service`: the bus name of the index; the file miner's unless a test gives its own.
    explicit TrackerSearch(QString service = QStringLiteral("org.freedesktop.Tracker3.Miner.Files"));

    std::unique_ptr<Query> start(const QStringList &words, std::function<void(const Answer &)> answered) override;

    // The query for `words` words: folders whose name holds every word, then images each
    // of whose words is in the file name, the description, a keyword or the title. Tracker's
    // ontology keeps no headline.
    static QString sparql(qsizetype words);

private:
    QString m_service;
};
