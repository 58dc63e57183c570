#pragma once

#include <QByteArray>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

struct UCollator;

// Sort keys for names of printable ASCII, made without ICU: a collator without a tailoring
// of its own orders those characters one weight each (letters case-blind, no contractions,
// no expansions), and runs of digits by their value, so the weights read once from the
// collator make the key directly. ICU's own key costs some twenty times as much, and a
// folder of thousands of camera names (IMG_1234.CR3) is sorted on every scan.
//
// Keys of this kind compare (as strcmp() does) exactly as the collator compares the texts,
// for the settings TextOrder gives it: case-blind, numeric, punctuation counted. They don't
// compare with ICU's keys.
class AsciiCollation
{
public:
    // None when the collator's language tailors the order (Czech "ch", Danish "aa" are
    // contractions of ASCII letters) or its weights don't have the shape these keys rely on.
    static std::optional<AsciiCollation> of(const UCollator *collator);

    // Appends the key of `text`, its zero byte included, to `keys`. False, with nothing
    // appended, for a text these keys can't order: a character outside printable ASCII, or
    // a number too long for one length byte.
    bool appendKey(QByteArray &keys, QStringView text) const;

private:
    AsciiCollation() = default;

    static constexpr char16_t firstPrintable = 0x20;
    static constexpr char16_t pastPrintable = 0x7f;

    // One byte per printable character, from 1 up; the digits all take the rank of a number,
    // which the number's length and digits follow.
    std::array<std::uint8_t, pastPrintable> m_weights{};
    std::uint8_t m_numberWeight = 0;
};
