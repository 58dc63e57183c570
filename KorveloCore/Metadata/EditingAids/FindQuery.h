#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the find-and-replace window looks for, how and where, and what it does to one
// photo: whether the photo matches (its file name, its IPTC values keyed by field id, the
// words text recognition found in it) and what its values become when every match is
// replaced. A plain value that reads nothing and is never stored; any thread.
struct FindQuery
{
    enum class Words {
        Phrase, // "Exact phrase"
        Any,    // "Any of the words"
        All,    // "All of the words"
    };

    // The cases in the window menu's order.
    static const QList<Words> &allWords();
    static QString toString(Words words);
    // None for any other text.
    static std::optional<Words> wordsFromString(const QString &text);

    // Places that stand in `fields` beside field ids.
    static const QString filename;      // "Filename": the photo's file name
    static const QString wordsInPhotos; // "Words in Photos": words found in the image

    QString text;                 // a regular expression when `regex` is on
    Words words = Words::Phrase;  // not used when `regex` is on
    bool caseSensitive = false;
    bool wholeWords = false;      // each term starts and ends at a word boundary
    bool regex = false;
    QSet<QString> fields;         // field ids and the places above; empty means everywhere

    friend bool operator==(const FindQuery &, const FindQuery &) = default;

    // Field values and the file name are searched with the patterns alone; the words found
    // in the photo with digit guards (12 does not match inside 2012) and, for terms that
    // neither begin nor end with a number, nearly (see nearlyContains).
    bool matches(const QString &filename, const QMap<QString, QString> &values, const QStringList &photoWords) const;

    // The fields whose text changes when every match is replaced, each with its new text,
    // or none when the new text is empty (the caller clears the field). The file name is
    // never replaced. With `regex` on "$1" in `replacement` inserts the first group and a
    // backslash makes the next character literal; otherwise `replacement` is literal.
    QMap<QString, std::optional<QString>> replacing(const QMap<QString, QString> &values, const QString &replacement) const;

    // One compiled pattern per term, in order; terms whose pattern does not compile are
    // left out. `numbers` adds the digit guards to terms that begin or end with a number.
    QList<QRegularExpression> patterns(bool numbers) const;

    // Whether `needle` occurs in `haystack` up to small typing or recognition errors,
    // ignoring case and accents: an exact run for needles of up to 3 letters, one edit up
    // to 7, two from 8 on.
    static bool nearlyContains(const QString &haystack, const QString &needle);

    // Case and accents folded away, only letters, marks and numbers kept, each as one byte
    // (its code when ASCII, else 0).
    static QByteArray squash(const QString &text);

    // The trimmed text, or its words when it is a list of words.
    QStringList terms() const;
};
