#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the user's flat keyword list. Two keywords are the same when they are
// canonically equivalent Unicode (a precomposed accent equals a base letter with a
// combining one); letter case and accents count, so "Wedding" and "wedding" are two
// keywords. The list's order is the file manager's, case ignored, and stable: keywords
// that differ only in case keep the order they were added in.
//
// Pure functions on their arguments; any thread.
namespace KeywordList {

// The keywords of an imported text: cut at every comma, semicolon and line break (CR LF
// counting as one), each piece trimmed of spaces and tabs, empty pieces dropped.
QStringList pieces(const QString &text);

// `keywords` followed by `added`, each keyword once (its first spelling kept), in the
// list's order.
QStringList merged(const QStringList &keywords, const QStringList &added);

// `keywords` with `text` (trimmed of spaces and tabs) added in its place; none when the
// trimmed text is empty or already in the list.
std::optional<QStringList> adding(const QStringList &keywords, const QString &text);

// `keywords` without every entry that is the same as `keyword`.
QStringList removing(const QStringList &keywords, const QString &keyword);

// The keywords that contain `filter` as typed, letter case ignored; all of them for an
// empty filter.
QStringList matching(const QStringList &keywords, const QString &filter);

} // namespace KeywordList
