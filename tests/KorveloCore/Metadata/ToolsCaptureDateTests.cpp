/*
 * Reads capture times out of XMP text and sidecar files in two forms: captureDate gives a date and
 * time, sidecarCaptureTime gives the time as text with its fraction apart. Each row writes its
 * value into the sidecar anew and asks both.
 */
#include "KorveloCore/Metadata/Tools.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestFiles::put;

namespace {

QString sidecarWith(const QString &value)
{
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                          "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:DateTimeOriginal=\"%1\"/></rdf:RDF></x:xmpmeta>")
        .arg(value);
}

// Local time with no conversion: a row with +02:00 has to give the same hour as one without.
QDateTime local(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, msec));
}

} // namespace

TEST(ToolsCaptureDate, readsTheOriginalTimeToTheHundredthIgnoringAnyZone)
{
    struct Row
    {
        const char *value;
        std::optional<QDateTime> date;
        std::optional<Tools::CaptureTime> time;
    };
    // captureDate cuts the fraction to hundredths and doesn't round, so .789 gives 780 ms, while
    // CaptureTime keeps 789 whole and holds 00 when there is none. Month 13 fails as a date but
    // passes as text, and a time without seconds gives neither.
    const Row rows[] = {
        {"2024-05-01T12:34:56.78", local(12, 34, 56, 780), Tools::CaptureTime{"2024:05:01 12:34:56", "78"}},
        {"2024-05-01T12:34:56.789+02:00", local(12, 34, 56, 780), Tools::CaptureTime{"2024:05:01 12:34:56", "789"}},
        {"2024-05-01T12:34:56.789123", local(12, 34, 56, 780), Tools::CaptureTime{"2024:05:01 12:34:56", "789123"}},
        {"2024-05-01T12:34:56+02:00", local(12, 34, 56), Tools::CaptureTime{"2024:05:01 12:34:56", "00"}},
        {"2024-05-01T12:34:56", local(12, 34, 56), Tools::CaptureTime{"2024:05:01 12:34:56", "00"}},
        {"2024-05-01T12:34:56.", local(12, 34, 56), Tools::CaptureTime{"2024:05:01 12:34:56", "00"}},
        {"2024-05-01T12:34", std::nullopt, std::nullopt},
        {"2024-13-01T12:34:56", std::nullopt, Tools::CaptureTime{"2024:13:01 12:34:56", "00"}},
        {"yesterday", std::nullopt, std::nullopt},
    };
    QTemporaryDir dir;
    const Photo photo(dir.filePath(QStringLiteral("IMG_0001.CR2")));
    for (const Row &row : rows) {
        const QString xmp = sidecarWith(QString::fromLatin1(row.value));
        EXPECT_EQ(Tools::captureDate(xmp), row.date) << row.value;
        put(photo.sidecar(), xmp.toUtf8());
        const std::optional<Tools::CaptureTime> time = Tools::sidecarCaptureTime(photo);
        // ASSERT, since the row's time is dereferenced below.
        ASSERT_EQ(time.has_value(), row.time.has_value()) << row.value;
        if (time) {
            EXPECT_EQ(time->date, row.time->date) << row.value;
            EXPECT_EQ(time->fraction, row.time->fraction) << row.value;
        }
    }
    EXPECT_EQ(Tools::captureDate(QStringLiteral("<x:xmpmeta/>")), std::nullopt);
    // The bytes FF FE can't occur in UTF-8, so the file gives no time although the attribute
    // itself is readable.
    put(photo.sidecar(), QByteArray("\xff\xfe<x:xmpmeta exif:DateTimeOriginal=\"2024-05-01T12:34:56\"/>"));
    EXPECT_FALSE(Tools::sidecarCaptureTime(photo).has_value()) << "a sidecar that is not UTF-8";
    QFile::remove(photo.sidecar());
    EXPECT_FALSE(Tools::sidecarCaptureTime(photo).has_value());
}
