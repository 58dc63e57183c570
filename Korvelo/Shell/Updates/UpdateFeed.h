#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <variant>

// The update feed: an RSS 2.0 document whose items each name a release,
//   <item><title>Korvelo 2.2</title><version>2.2</version><link>https://…/download</link></item>
// The program only reads it; it never downloads or runs what a feed points to, it
// opens the download page in the browser. Pure, for a table of byte strings.
namespace UpdateFeed {

struct Release
{
    QVersionNumber version;
    QUrl page; // always https
};

// The newest release in the feed; items without a version or a secure page are passed
// over. A feed that is no RSS, or has no usable item, gives the sentence that says so.
std::variant<Release, QString> newest(const QByteArray &feed);

} // namespace UpdateFeed
