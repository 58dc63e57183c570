/*
 * Turns ledger records into tab-separated lines and reads such lines back into lookup tables,
 * holding no state between calls. The writer escapes fields before joining them; the readers split
 * on raw tabs first and unescape each field afterwards, and that order must hold on both sides.
 * Each table is built by its own pass over the whole text, picking fields by position, so a new
 * field can only go at the end. Lines too short for a table are passed over there but can still
 * feed another.
 */
#include "KorveloCore/Ingest/Planning/IngestLedgerFormat.h"

#include <QStringDecoder>

namespace IngestLedgerFormat {

QString escape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescape(const QString &field)
{
    // One pass consumes each pair once, so an escaped backslash followed by a plain t comes back
    // as backslash and t, not as a tab. Chained replacements would confuse the two. A lone
    // backslash at the end is kept.
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        const QChar next = i + 1 < field.size() ? field.at(i + 1) : QChar();
        const char16_t decoded = c != QLatin1Char('\\') ? 0
            : next == QLatin1Char('\\')                 ? u'\\'
            : next == QLatin1Char('t')                  ? u'\t'
            : next == QLatin1Char('n')                  ? u'\n'
            : next == QLatin1Char('r')                  ? u'\r'
                                                        : 0;
        if (decoded) {
            out += QChar(decoded);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

const QString recordedFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");
// Milliseconds: file systems keep finer times than the ledger's whole-second record time.
const QString datedFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");

// Invalid when `text` is no such time.
QDateTime ledgerUtcTime(const QString &text, const QString &format)
{
    QDateTime time = QDateTime::fromString(text, format);
    // The quoted Z is matched as plain text, so the parsed time carries no zone. This relabels it
    // without shifting the clock: 12:00:00 stays 12:00:00, now in UTC.
    time.setTimeSpec(Qt::UTC);
    return time;
}

// Calls `take` with the fields of every line that is not empty and is valid UTF-8.
void forEachLine(const QByteArray &text, const std::function<void(const QStringList &fields)> &take)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != '\n' && text.at(end) != '\r')
            ++end;
        const QByteArrayView bytes(text.constData() + start, end - start);
        // Moves on before the skips below, which would otherwise loop on the same line forever. A
        // last line without a line feed is still read.
        start = end + 1;
        if (bytes.isEmpty())
            continue;
        // A fresh decoder per line keeps one line's bad bytes from affecting the next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder(bytes);
        if (decoder.hasError())
            continue;
        take(line.split(QLatin1Char('\t')));
    }
}

} // namespace

QByteArray line(const QString &key, const QString &hash, const QString &path, const QDateTime &recorded,
                const std::optional<QDateTime> &dated)
{
    const QString time = recorded.toUTC().toString(recordedFormat);
    QString text = escape(key) + QLatin1Char('\t') + escape(hash) + QLatin1Char('\t') + escape(path)
        + QLatin1Char('\t') + escape(time);
    // Left unescaped because the format yields no tab, line break or backslash; datedCopies()
    // reads it raw too.
    if (dated)
        text += QLatin1Char('\t') + dated->toUTC().toString(datedFormat);
    return (text + QLatin1Char('\n')).toUtf8();
}

QHash<QString, QStringList> parse(const QByteArray &text)
{
    QHash<QString, QStringList> copies;
    forEachLine(text, [&](const QStringList &fields) {
        const QString path = fields.size() >= 3 ? unescape(fields.at(2)) : QString();
        copies[unescape(fields.at(0))].append(path);
    });
    return copies;
}

QHash<QString, QString> digests(const QByteArray &text)
{
    QHash<QString, QString> digests;
    forEachLine(text, [&](const QStringList &fields) {
        if (fields.size() < 2 || fields.at(1).isEmpty())
            return;
        const QString key = unescape(fields.at(0));
        if (!digests.contains(key))
            digests.insert(key, unescape(fields.at(1)));
    });
    return digests;
}

QHash<QString, QHash<QString, QDateTime>> datedCopies(const QByteArray &text)
{
    QHash<QString, QHash<QString, QDateTime>> dated;
    forEachLine(text, [&](const QStringList &fields) {
        if (fields.size() < 5)
            return;
        const QDateTime date = ledgerUtcTime(fields.at(4), datedFormat);
        // Inserting replaces, so the last valid line in the file wins, even when its date is the
        // earlier one.
        if (date.isValid())
            dated[unescape(fields.at(0))].insert(unescape(fields.at(2)), date);
    });
    return dated;
}

QHash<QString, QHash<QString, QDateTime>> recordedTimes(const QByteArray &text)
{
    QHash<QString, QHash<QString, QDateTime>> recorded;
    forEachLine(text, [&](const QStringList &fields) {
        if (fields.size() < 4)
            return;
        const QDateTime second = ledgerUtcTime(unescape(fields.at(3)), recordedFormat);
        if (!second.isValid())
            return;
        const QDateTime end = second.addMSecs(999);
        // A new entry starts as an invalid time, which the test below replaces. After that the
        // greatest time wins, whatever the line order.
        QDateTime &latest = recorded[unescape(fields.at(0))][unescape(fields.at(2))];
        if (!latest.isValid() || end > latest)
            latest = end;
    });
    return recorded;
}

} // namespace IngestLedgerFormat
