// GLib's headers name a struct member "signals", which Qt defines as a keyword: they
// come first, before any Qt header.
#include <libtracker-sparql/tracker-sparql.h>

#include "Platform/TrackerSearch.h"

#include "Platform/MainThread.h"

#include <QLoggingCategory>
#include <QThreadPool>
#include <QUrl>

#include <atomic>

namespace {

Q_LOGGING_CATEGORY(searchLog, "korvelo.desktopsearch")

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

// Owns what one search holds of GLib: the cancel switch is shared with the handle the
// model keeps, so stopping cancels the bus call under way.
struct Search
{
    GCancellable *cancellable = g_cancellable_new();
    std::atomic<bool> stopped = false;
    ~Search() { g_object_unref(cancellable); }
};

class Handle : public DesktopSearch::Query
{
public:
    explicit Handle(std::shared_ptr<Search> search)
        : m_search(std::move(search))
    {
    }
    void stop() override
    {
        m_search->stopped = true;
        g_cancellable_cancel(m_search->cancellable);
    }

private:
    std::shared_ptr<Search> m_search;
};

QString failureText(GError *error)
{
    const QString message = error ? QString::fromUtf8(error->message) : QString();
    qCWarning(searchLog) << "desktop search failed:" << message;
    return QStringLiteral("Desktop search isn't available on this computer: ") + message;
}

template<typename T>
void release(T *object)
{
    if (object)
        g_object_unref(object);
}

DesktopSearch::Answer ask(const QString &service, const QStringList &words, GCancellable *cancellable)
{
    DesktopSearch::Answer answer;
    GError *error = nullptr;
    TrackerSparqlConnection *connection = tracker_sparql_connection_bus_new(service.toUtf8().constData(), nullptr, nullptr, &error);
    TrackerSparqlStatement *statement = nullptr;
    TrackerSparqlCursor *cursor = nullptr;
    if (connection)
        statement = tracker_sparql_connection_query_statement(connection, TrackerSearch::sparql(words.size()).toUtf8().constData(), cancellable, &error);
    if (statement) {
        for (qsizetype index = 0; index < words.size(); ++index)
            tracker_sparql_statement_bind_string(statement, QStringLiteral("w%1").arg(index).toUtf8().constData(),
                                                 words.at(index).toUtf8().constData());
        cursor = tracker_sparql_statement_execute(statement, cancellable, &error);
    }
    while (cursor && answer.items.size() < DesktopSearch::limit && tracker_sparql_cursor_next(cursor, cancellable, &error)) {
        const QString url = QString::fromUtf8(tracker_sparql_cursor_get_string(cursor, 0, nullptr));
        const QString path = QUrl(url).toLocalFile();
        if (!path.isEmpty())
            answer.items.append({path, tracker_sparql_cursor_get_boolean(cursor, 1) != 0});
    }
    if (error) {
        answer.items.clear();
        answer.failure = failureText(error);
        g_error_free(error);
    }
    release(cursor);
    release(statement);
    release(connection);
    return answer;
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
        Answer answer = ask(service, words, search->cancellable);
        MainThread::post([search, answered, answer = std::move(answer)] {
            if (!search->stopped)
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
