/*
 * Runs one desktop search at a time and turns its answer into sorted hits and a status text. run()
 * splits the text into words and starts a query; the answer arrives in finish(), which replaces
 * hits and failure and signals. Holding the query is what counts as searching, so it must be reset
 * before changed goes out. The old hits stay until an answer or a search without words replaces
 * them.
 */
#include "Korvelo/MetadataWindows/Find/SpotlightSearch.h"

#include <QFileInfo>

#include <algorithm>

SpotlightSearch::Hit SpotlightSearch::Hit::from(const DesktopSearch::Item &item)
{
    const QFileInfo info(item.path);
    // Works on the path's text: "/a/b/c.jpg" gives the name "c.jpg" and the folder "/a/b".
    return {item.path, info.fileName(), info.path(), item.isFolder};
}

SpotlightSearch::SpotlightSearch(DesktopSearch &index, QObject *parent)
    : QObject(parent)
    , m_index(index)
{
}

SpotlightSearch::~SpotlightSearch()
{
    // The query's callback captures this object, so it must not answer once the object is gone.
    if (m_query)
        m_query->stop();
}

void SpotlightSearch::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit changed();
}

void SpotlightSearch::run(const QString &text)
{
    m_text = text;
    // A stopped query never answers, so stopping it also ends the searching state: the
    // spinner and "Searching…" would otherwise stay for good after an empty search.
    if (m_query) {
        m_query->stop();
        m_query.reset();
    }
    // Cleared before the early return too, or status() would go on showing the last search's
    // failure.
    m_failure.clear();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        m_hits.clear();
        emit hitsChanged();
        emit changed();
        return;
    }
    m_query = m_index.start(words, [this](const DesktopSearch::Answer &answer) { finish(answer); });
    emit changed();
}

void SpotlightSearch::finish(const DesktopSearch::Answer &answer)
{
    QList<Hit> hits;
    hits.reserve(std::min(answer.items.size(), DesktopSearch::limit));
    // The limit is applied before items without a path are dropped, so the list can end up shorter
    // than the limit.
    for (const DesktopSearch::Item &item : answer.items.first(std::min(answer.items.size(), DesktopSearch::limit)))
        if (!item.path.isEmpty())
            hits.append(Hit::from(item));
    m_hits = ordered(std::move(hits));
    m_failure = answer.failure;
    // Reset before the signals, since listeners ask isSearching() while handling them.
    m_query.reset();
    emit hitsChanged();
    emit changed();
}

QString SpotlightSearch::status() const
{
    if (isSearching())
        return QStringLiteral("Searching…");
    if (!m_failure.isEmpty())
        return m_failure;
    // Only a truly empty text gets the hint: after a run with nothing but spaces the line reads "0
    // photos".
    if (m_text.isEmpty())
        return QStringLiteral("Type a folder name, a file name or words in the captions and keywords.");
    return summary(m_hits);
}

QList<SpotlightSearch::Hit> SpotlightSearch::ordered(QList<Hit> hits)
{
    // Normalizes each path once instead of at every comparison. The pointers lead into `hits`,
    // which must stay untouched until the result is copied.
    struct Keyed
    {
        QString folder;
        QString name;
        const Hit *hit;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(hits.size()));
    for (const Hit &hit : hits)
        keyed.push_back({hit.folder.normalized(QString::NormalizationForm_D), hit.name.normalized(QString::NormalizationForm_D), &hit});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.hit->isFolder != b.hit->isFolder)
            return a.hit->isFolder;
        if (a.folder != b.folder)
            return a.folder < b.folder;
        return a.name < b.name;
    });
    QList<Hit> result;
    result.reserve(hits.size());
    for (const Keyed &entry : keyed)
        result.append(*entry.hit);
    return result;
}

QString SpotlightSearch::summary(const QList<Hit> &hits)
{
    const qsizetype folders = std::count_if(hits.begin(), hits.end(), [](const Hit &hit) { return hit.isFolder; });
    const qsizetype photos = hits.size() - folders;
    const QString photoPart = QStringLiteral("%1 photo%2").arg(photos).arg(photos == 1 ? "" : "s");
    if (folders == 0)
        return photoPart;
    return QStringLiteral("%1 folder%2, ").arg(folders).arg(folders == 1 ? "" : "s") + photoPart;
}
