// GLib's headers name a struct member "signals", which Qt defines as a keyword: they
// come first, before any Qt header.
#include <libtracker-sparql/tracker-sparql.h>

#include "Platform/Desktop/Tracker/TrackerQuery.h"

#include <QLoggingCategory>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(searchLog, "korvelo.desktopsearch")

QString failureText(GError *error)
{
    // Only reads the error; freeing it stays with the caller.
    const QString message = error ? QString::fromUtf8(error->message) : QString();
    qCWarning(searchLog) << "desktop search failed:" << message;
    return QStringLiteral("Desktop search isn't available on this computer: ") + message;
}

// A step that failed or never ran leaves its pointer null, which g_object_unref() does not accept.
template<typename T>
void release(T *object)
{
    if (object)
        g_object_unref(object);
}

} // namespace

// Connects, prepares the query, binds the words, runs it and reads the rows. Each step runs only
// when the one before gave an object, so at most one error is set and a single check after the
// loop covers them all.
DesktopSearch::Answer TrackerQuery::ask(const QString &service, const QString &sparql, const QStringList &words,
                                        GCancellable *cancellable)
{
    DesktopSearch::Answer answer;
    GError *error = nullptr;
    TrackerSparqlConnection *connection = tracker_sparql_connection_bus_new(service.toUtf8().constData(), nullptr, nullptr, &error);
    TrackerSparqlStatement *statement = nullptr;
    TrackerSparqlCursor *cursor = nullptr;
    if (connection)
        statement = tracker_sparql_connection_query_statement(connection, sparql.toUtf8().constData(), cancellable, &error);
    if (statement) {
        // The first word is bound as w0, the second as w1, and the query must use those names.
        // Bound values are not parsed as query text, so a quote in a word stays a plain character.
        for (qsizetype index = 0; index < words.size(); ++index)
            tracker_sparql_statement_bind_string(statement, QStringLiteral("w%1").arg(index).toUtf8().constData(),
                                                 words.at(index).toUtf8().constData());
        cursor = tracker_sparql_statement_execute(statement, cancellable, &error);
    }
    // The limit is tested before the next row is fetched, and it counts kept items, not rows read.
    while (cursor && answer.items.size() < DesktopSearch::limit && tracker_sparql_cursor_next(cursor, cancellable, &error)) {
        const QString url = QString::fromUtf8(tracker_sparql_cursor_get_string(cursor, 0, nullptr));
        const QString path = QUrl(url).toLocalFile();
        if (!path.isEmpty())
            answer.items.append({path, tracker_sparql_cursor_get_boolean(cursor, 1) != 0});
    }
    // An error partway, cancelling included, drops the rows already gathered: an answer has either
    // items or a failure text.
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

// The module's entry point for TrackerSearch.
extern "C" DesktopSearch::Answer korveloAskTracker(const QString &service, const QString &sparql,
                                                   const QStringList &words, GCancellable *cancellable)
{
    return TrackerQuery::ask(service, sparql, words, cancellable);
}

// A search's cancel switch, for TrackerSearch, which links no GIO of its own.
extern "C" GCancellable *korveloTrackerCancellable()
{
    // The caller owns the one reference and gives it back through korveloTrackerRelease().
    return g_cancellable_new();
}

extern "C" void korveloTrackerCancel(GCancellable *cancellable)
{
    // May be called from another thread while ask() runs. Preparing, running and reading the query
    // watch the switch; opening the connection does not.
    g_cancellable_cancel(cancellable);
}

extern "C" void korveloTrackerRelease(GCancellable *cancellable)
{
    g_object_unref(cancellable);
}
