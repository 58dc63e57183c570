#include "Platform/Desktop/TrackerSearch.h"

#include "Platform/Process/LazyModule.h"
#include "Platform/Threads/MainThread.h"

#include <QThreadPool>

#include <mutex>

typedef struct _GCancellable GCancellable;

namespace {

// The folded text of a SPARQL variable, for CONTAINS against a folded word.
QString fold(const QString &variable)
{
    return QStringLiteral("tracker:case-fold(tracker:unaccent(%1))").arg(variable);
}

// The index folds both sides, so a word and the texts it is looked for in are folded by
// the same rules (full case folding: "STRASSE" finds "Straße").
QString contains(const QString &variable, qsizetype word)
{
    return QStringLiteral("CONTAINS(%1, %2)").arg(fold(variable), fold(QStringLiteral("~w%1").arg(word)));
}

// A multi-valued property holds the word in any of its values.
QString anyValueContains(const QString &property, qsizetype word)
{
    return QStringLiteral("EXISTS { ?ie %1 ?value%2 FILTER(%3) }").arg(property).arg(word).arg(contains(QStringLiteral("?value%1").arg(word), word));
}

// Tracker is asked in the desktop-services module, loaded on the first search, which also
// makes the searches' cancel switches: GIO stays out of the launch.
template<typename Function> Function *tracker(const char *name)
{
    return LazyModule::function<Function>("korvelo-desktop-services", name);
}

// Owns one search's cancel switch, shared with the handle the model keeps, so stopping
// cancels the bus call under way.
class Search
{
public:
    ~Search()
    {
        static const auto release = tracker<void(GCancellable *)>("korveloTrackerRelease");
        if (m_cancellable)
            release(m_cancellable);
    }

    // The switch for the search's bus calls, thrown already when it was stopped before it
    // began; null when the module is missing.
    GCancellable *begin()
    {
        static const auto made = tracker<GCancellable *()>("korveloTrackerCancellable");
        const std::lock_guard lock(m_guard);
        if (made) {
            m_cancellable = made();
            if (m_stopped)
                cancel();
        }
        return m_cancellable;
    }

    void stop()
    {
        const std::lock_guard lock(m_guard);
        m_stopped = true;
        if (m_cancellable)
            cancel();
    }

    bool stopped() const
    {
        const std::lock_guard lock(m_guard);
        return m_stopped;
    }

private:
    void cancel()
    {
        static const auto thrown = tracker<void(GCancellable *)>("korveloTrackerCancel");
        thrown(m_cancellable);
    }

    mutable std::mutex m_guard;
    GCancellable *m_cancellable = nullptr;
    bool m_stopped = false;
};

class Handle : public DesktopSearch::Query
{
public:
    explicit Handle(std::shared_ptr<Search> search)
        : m_search(std::move(search))
    {
    }
    void stop() override { m_search->stop(); }

private:
    std::shared_ptr<Search> m_search;
};

DesktopSearch::Answer ask(const QString &service, const QStringList &words, GCancellable *cancellable)
{
    static const auto askTracker =
        tracker<DesktopSearch::Answer(const QString &, const QString &, const QStringList &, GCancellable *)>("korveloAskTracker");
    if (!askTracker)
        return {{}, QStringLiteral("Desktop search isn't available: a part of the program is missing.")};
    return askTracker(service, TrackerSearch::sparql(words.size()), words, cancellable);
}

} // namespace

TrackerSearch::TrackerSearch(QString service)
    : m_service(std::move(service))
{
}

std::unique_ptr<DesktopSearch::Query> TrackerSearch::start(const QStringList &words, std::function<void(const Answer &)> answered)
{
    auto search = std::make_shared<Search>();
    QThreadPool::globalInstance()->start([search, service = m_service, words, answered = std::move(answered)] {
        Answer answer = ask(service, words, search->begin());
        MainThread::post([search, answered, answer = std::move(answer)] {
            if (!search->stopped())
                answered(answer);
        });
    });
    return std::make_unique<Handle>(search);
}

QString TrackerSearch::sparql(qsizetype words)
{
    QStringList folderTerms;
    QStringList photoTerms;
    for (qsizetype word = 0; word < words; ++word) {
        folderTerms.append(contains(QStringLiteral("?name"), word));
        // The file miner's extractor keeps a photo's keywords (dc:subject) as tags; other
        // indexers as nie:keyword.
        photoTerms.append(QStringLiteral("(%1 || %2 || %3 || %4 || %5)")
                              .arg(contains(QStringLiteral("?name"), word), anyValueContains(QStringLiteral("nie:description"), word),
                                   anyValueContains(QStringLiteral("nie:keyword"), word),
                                   anyValueContains(QStringLiteral("nao:hasTag/nao:prefLabel"), word),
                                   anyValueContains(QStringLiteral("nie:title"), word)));
    }
    // Each branch binds its own names: a FILTER sees only the variables of its group.
    return QStringLiteral("SELECT ?url ?folder WHERE {"
                          " { ?ie a nfo:Folder ; nie:isStoredAs ?file . ?file nie:url ?url ; nfo:fileName ?name ."
                          " BIND(true AS ?folder) FILTER(%1) }"
                          " UNION"
                          " { ?ie a nfo:Image ; nie:isStoredAs ?file . ?file nie:url ?url ; nfo:fileName ?name ."
                          " BIND(false AS ?folder) FILTER(%2) }"
                          " } LIMIT %3")
        .arg(folderTerms.join(QStringLiteral(" && ")), photoTerms.join(QStringLiteral(" && ")))
        .arg(DesktopSearch::limit);
}
