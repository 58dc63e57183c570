#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text files that the user supplies (code-replacement files, word lists), written by
// whatever editor the user has: UTF-16 when they begin with a byte-order mark, else
// UTF-8, else Mac OS Roman (what older Mac editors saved). Any thread.
namespace UserTextFile {

// The text of `bytes`; none when a file marked as UTF-16 does not decode as UTF-16.
std::optional<QString> decode(const QByteArray &bytes);

} // namespace UserTextFile
