/*
 * Launches the delegate, then passes a sidecar's XMP text to the capture-date and position readers
 * of LibraryServices. The services are fetched after didFinishLaunching(), because the launch is
 * what installs those readers.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/LibraryServices.h"

#include <gtest/gtest.h>

// The launch puts the capture-time tools behind the sheets' reading of photo details: a
// sidecar's capture date and position show.
TEST(AppDelegateCaptureTimes, SheetsReadCaptureDatesAndPositionsOfSidecars)
{
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QStringLiteral("--autotest")});
    delegate.didFinishLaunching();
    const QString sidecar = QStringLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:DateTimeOriginal=\"2024-05-01T12:34:56.78\" "
        "exif:GPSLatitude=\"52,30.0000N\" exif:GPSLongitude=\"13,24.0000E\"/></rdf:RDF></x:xmpmeta>");
    const LibraryServices services = LibraryServices::current();
    // The fraction .78 is 780 milliseconds; with no offset in the text, the date is compared as
    // local time.
    EXPECT_EQ(services.captureDate(sidecar), QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 780)));
    const std::optional<LibraryServices::Position> position = services.gps(sidecar);
    ASSERT_TRUE(position.has_value());
    // XMP writes degrees, then decimal minutes: 52 + 30/60 is 52.5, and 13 + 24/60 is 13.4. N and
    // E make both positive.
    EXPECT_DOUBLE_EQ(position->latitude, 52.5);
    EXPECT_DOUBLE_EQ(position->longitude, 13.4);
}
