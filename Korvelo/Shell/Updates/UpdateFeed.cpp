/*
 * Walks the feed once with a pull parser, from rss through channel to item, and keeps the release
 * with the highest version. Each loop ends at its own element's end tag, so every child must be
 * read or skipped whole before the next one is asked for. Unknown elements are skipped, which lets
 * a feed carry more than is read here.
 */
#include "Korvelo/Shell/Updates/UpdateFeed.h"

#include <QObject>
#include <QXmlStreamReader>

#include <optional>

namespace UpdateFeed {

namespace {

// One <item>; the reader stands on its start.
std::optional<Release> readItem(QXmlStreamReader &reader)
{
    Release release;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("version"))
            release.version = QVersionNumber::fromString(reader.readElementText().trimmed());
        else if (reader.name() == QLatin1String("link"))
            release.page = QUrl(reader.readElementText().trimmed(), QUrl::StrictMode);
        else
            reader.skipCurrentElement();
    }
    // The page opens in the browser: only a secure web address, never a file or script.
    if (release.version.isNull() || !release.page.isValid() || release.page.scheme() != QLatin1String("https"))
        return std::nullopt;
    return release;
}

} // namespace

std::variant<Release, QString> newest(const QByteArray &feed)
{
    QXmlStreamReader reader(feed);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss"))
        return QObject::tr("The update feed isn't an RSS feed.");
    std::optional<Release> best;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            const std::optional<Release> release = readItem(reader);
            // Versions compare number by number, so 2.2, 2.10 and 2.9 in whatever order give 2.10.
            // Of two equal versions the earlier item stays.
            if (release && (!best || release->version > best->version))
                best = release;
        }
    }
    // A parse error ends the loops just as an end tag does, so it is asked for here; a release
    // found before the damage is not used.
    if (reader.hasError())
        return QObject::tr("The update feed is damaged: %1.").arg(reader.errorString());
    if (!best)
        return QObject::tr("The update feed names no release.");
    return *best;
}

} // namespace UpdateFeed
