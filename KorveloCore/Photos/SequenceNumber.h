#pragma once

#include <QString>

#include <optional>

// The running number that file names and captions carry from one ingest or export to the
// next (A0001, A0002, ...): a prefix, a value and a zero-padded width, kept in the setting
// "seqn". Nothing caches it: each current() reads the setting, each setCurrent() replaces
// it, and the last writer wins (a read, use and write back is not one atomic step; claim()
// is, for callers that reserve a run of numbers).
struct SequenceNumber
{
    QString prefix;
    qint64 value = 1;
    int width = 4;

    static constexpr char key[] = "seqn";

    // The text's trailing run of digits becomes the value and width, the rest the prefix:
    // A0007 gives "A", 7, 4. None without trailing digits, for digits other than 0-9 and
    // for a value beyond the 64-bit range.
    static std::optional<SequenceNumber> parse(const QString &text);

    // The prefix and the value padded with zeros to the width; a longer value prints whole.
    QString text() const;

    // The next number. At the largest value it stays there rather than wrapping round to
    // negative numbers; names made from it are still kept apart by the file operations.
    void advance();

    // The stored number, or 0001 when "seqn" is absent or does not parse.
    static SequenceNumber current();
    static void setCurrent(const SequenceNumber &number);
    // Takes `count` numbers from `first` on: when the stored number still equals `first`,
    // stores `first` moved on by `count` and gives true; otherwise leaves it and gives
    // false, so numbers handed out since `first` was read are never handed out again.
    // Checking and storing is one step against every other claim and setCurrent().
    static bool claim(const SequenceNumber &first, qint64 count);
    // Takes the next `count` numbers in one step and gives the first of them: whoever
    // takes numbers after it gets the ones that follow.
    static SequenceNumber take(qint64 count);

    friend bool operator==(const SequenceNumber &a, const SequenceNumber &b) = default;
};
