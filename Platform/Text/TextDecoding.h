#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Decoding the text files that users bring: lists and tables made on any system, in
// UTF-8, UTF-16 or the classic Mac encoding, which Qt 6 no longer has a codec for.
namespace TextDecoding {

// Strict UTF-8 (a leading byte-order mark is dropped); nullopt when the bytes are not
// valid UTF-8.
std::optional<QString> utf8(const QByteArray &bytes);

// Mac OS Roman. Every byte has a character, so this never fails.
QString macRoman(const QByteArray &bytes);

// UTF-16 in the byte order its mark (FF FE or FE FF) gives, else UTF-8, else Mac OS Roman.
// Nullopt only for a marked UTF-16 text that is not valid UTF-16.
std::optional<QString> userText(const QByteArray &bytes);

} // namespace TextDecoding
