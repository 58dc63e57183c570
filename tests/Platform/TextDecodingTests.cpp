/*
 * Decodes bytes to text and checks the result against glibc's iconv for the classic Mac encoding
 * and against a table for text from users. User text follows its byte-order mark if it has one;
 * otherwise it is UTF-8 if valid and Mac Roman if not. UTF-16 that is marked but broken gives no
 * text at all.
 */
#include "Platform/Text/TextDecoding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>

namespace {

// glibc's own converter for the classic Mac encoding, as an independent reading.
QString throughIconv(unsigned char byte)
{
    // The target encoding comes first. Naming the byte order keeps iconv from writing a mark ahead
    // of the character.
    iconv_t converter = ::iconv_open("UTF-16LE", "MACINTOSH");
    if (converter == iconv_t(-1))
        return QString();
    char in[1] = {char(byte)};
    char out[8] = {};
    char *inPointer = in;
    char *outPointer = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t result = ::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    ::iconv_close(converter);
    if (result == size_t(-1))
        return QString();
    // outLeft is what remains unused of the 8 bytes: one UTF-16 unit leaves 6, and (8 - 6) / 2
    // gives a length of 1.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out), (sizeof out - outLeft) / 2);
}

} // namespace

TEST(TextDecoding, MacRomanAgreesWithGlibcWhereTheMappingsAgree)
{
    // Apple revised three entries after glibc's table was made: 0xC6 is the increment
    // sign (glibc: Greek delta), 0xDB the euro (glibc has it too), 0xF0 the Apple logo
    // at U+F8FF (glibc: another private-use point).
    const QString all = TextDecoding::macRoman([] {
        // Every byte value in order, so the character at index b is the reading of byte b.
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        return bytes;
    }());
    ASSERT_EQ(all.size(), 256);
    int compared = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const QString reference = throughIconv(static_cast<unsigned char>(b));
        // Byte 0 doesn't end up here: it converts to a string of one null character, which isn't
        // empty.
        if (reference.isEmpty())
            GTEST_SKIP() << "glibc lacks the MACINTOSH converter";
        if (b == 0xC6 || b == 0xF0)
            continue;
        EXPECT_EQ(QString(all[b]), reference);
        ++compared;
    }
    // 256 values less the two passed over; 0xDB is compared like the rest.
    EXPECT_EQ(compared, 254);
    EXPECT_EQ(all[0xC6], QChar(0x2206));
    EXPECT_EQ(all[0xDB], QChar(0x20AC));
    EXPECT_EQ(all[0xF0], QChar(0xF8FF));
    EXPECT_EQ(TextDecoding::macRoman("Caf\x8e cr\x8fme"), QString::fromUtf8("Café crème"));
}

TEST(TextDecoding, UserTextPicksTheEncodingByMarkThenValidity)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // nullopt stands for unreadable bytes, while empty input is readable and gives empty text.
        // The UTF-16 rows pass their length because a null byte would otherwise end the literal.
        // In "truncatedUtf8IsMacRoman" 0xC3 opens a two-byte sequence that never comes, so it is
        // read as Mac Roman's square root sign.
        std::optional<QString> text;
    } cases[] = {
        {"utf8", "Zo\xc3\xab", QString::fromUtf8("Zo\xc3\xab")},
        {"utf8WithMark", "\xef\xbb\xbfZo\xc3\xab", QString::fromUtf8("Zo\xc3\xab")},
        {"utf16LittleEndian", QByteArray("\xff\xfeZ\0o\0\xeb\0", 8), QString::fromUtf8("Zo\xc3\xab")},
        {"utf16BigEndian", QByteArray("\xfe\xff\0Z\0o\0\xeb", 8), QString::fromUtf8("Zo\xc3\xab")},
        {"utf16WithoutMarkIsUtf8", QByteArray("Z\0o\0", 4), QString::fromUtf8(QByteArray("Z\0o\0", 4))},
        {"macRomanWhenNotUtf8", "Zo\x91", QString::fromUtf8("Zo\xc3\xab")},
        {"truncatedUtf8IsMacRoman", "Zo\xc3", QString::fromUtf8("Zo\xe2\x88\x9a")},
        {"utf16LoneSurrogate", QByteArray("\xff\xfe\x00\xd8", 4), std::nullopt},
        {"utf16OddLength", QByteArray("\xfe\xff\0Z\0", 5), std::nullopt},
        {"empty", "", QString("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextDecoding::userText(c.bytes), c.text);
    }
    // utf8 doesn't fall back to Mac Roman as userText does: 0x91 can't begin a UTF-8 character, so
    // there is no text.
    EXPECT_EQ(TextDecoding::utf8("Zo\x91"), std::nullopt);
    EXPECT_EQ(TextDecoding::utf8("\xed\xa0\x80"), std::nullopt) << "an encoded surrogate is no UTF-8";
}
