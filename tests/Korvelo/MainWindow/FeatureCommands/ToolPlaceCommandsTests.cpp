#include "Korvelo/MainWindow/FeatureCommands/ToolPlaceCommands.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Tools/GPSPromptView.h"
#include "Korvelo/Tools/NumberPromptView.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Tools.h"
#include "tests/support/FileDialogs.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestFiles::put;

namespace {

// The commands on the real main window over a folder of real JPEGs, with a geocoder that
// answers at once with one place and counts the questions.
class ToolPlaceCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Beep::setListener([] {});
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return 0;
        });
    }
    void TearDown() override { Beep::setListener({}); }

    QString path(const QString &name) const { return root.filePath(name); }

    QString photo(const QString &name, const QString &taken = QStringLiteral("2024:06:15 14:30:05"))
    {
        Fixtures::JpegFields fields;
        fields.dateTimeOriginal = taken;
        return Fixtures::writeJpeg(root.path(), name, fields);
    }

    // Opens the folder, waits for every photo's facts and chooses them all.
    void openAll(int photos)
    {
        controller.sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] {
            const std::shared_ptr<Library> &library = controller.library();
            return library && library->photos().size() == photos
                   && std::all_of(library->infos().begin(), library->infos().end(), [](const auto &info) { return info.has_value(); });
        }));
        QSet<int> cells;
        for (int cell = 0; cell < controller.library()->groups().size(); ++cell)
            cells.insert(cell);
        controller.sheetTargets().selectCells(cells);
        controller.windowMessages().hideBanner();
    }

    template <typename Prompt>
    Prompt *prompt()
    {
        Prompt *shown = nullptr;
        EXPECT_TRUE(Wait::until([&] { return (shown = controller.window()->findChild<Prompt *>()) != nullptr; }));
        return shown;
    }

    // The prompt's control of that accessible name, or button of that title.
    template <typename Control>
    static Control *control(const QWidget *prompt, const QString &name)
    {
        for (Control *found : prompt->findChildren<Control *>())
            if (found->accessibleName() == name || found->property("text") == name)
                return found;
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }

    QString bannerWhenShown()
    {
        EXPECT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }, std::chrono::seconds(20)));
        return controller.windowMessages().banner().text.trimmed();
    }

    std::optional<Tools::Position> position(const QString &name) const
    {
        return Tools::gps(IPTC::embeddedXMP(path(name)).value_or(QString()));
    }

    // The latitude each photo's facts on the sheet give, empty for none.
    QStringList sheetLatitudes() const
    {
        QStringList latitudes;
        for (const std::optional<PhotoInfo> &info : controller.library()->infos())
            latitudes.append(info ? info->extra.value(QStringLiteral("latitude")) : QStringLiteral("unread"));
        return latitudes;
    }

    ToolPlaceCommands commands()
    {
        return ToolPlaceCommands(controller.commandNeighbours(), [this](double latitude, double longitude, ReverseGeocoder::Answered answered) {
            questions.append({latitude, longitude});
            answered(ReverseGeocoder::Place{QStringLiteral("Bristol"), QStringLiteral("England"), QStringLiteral("United Kingdom"),
                                            QStringLiteral("GB"), QStringLiteral("Clifton")});
        });
    }

    QTemporaryDir root;
    MainController controller;
    QList<Alert> alerts;
    QList<std::pair<double, double>> questions;
};

QByteArray gpx(const QString &points)
{
    return (QStringLiteral("<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>") + points
            + QStringLiteral("</trkseg></trk></gpx>"))
        .toUtf8();
}

} // namespace

// A position typed in goes into every photo; both fields left empty take it away again.
TEST_F(ToolPlaceCommandsTest, SetGPSWritesThenRemovesThePosition)
{
    photo(QStringLiteral("IMG_1.JPG"));
    photo(QStringLiteral("IMG_2.JPG"));
    openAll(2);

    commands().setGPS();
    GPSPromptView *asked = prompt<GPSPromptView>();
    control<QLineEdit>(asked, QStringLiteral("Latitude"))->setText(QStringLiteral("51.4545"));
    control<QLineEdit>(asked, QStringLiteral("Longitude"))->setText(QStringLiteral("-2.5879"));
    control<QPushButton>(asked, QStringLiteral("Set"))->click();
    EXPECT_EQ(bannerWhenShown(), QStringLiteral("GPS set: 2 photos"));
    for (const char *name : {"IMG_1.JPG", "IMG_2.JPG"}) {
        ASSERT_TRUE(position(QLatin1String(name))) << name;
        EXPECT_NEAR(position(QLatin1String(name))->lat, 51.4545, 1e-6);
        EXPECT_NEAR(position(QLatin1String(name))->lon, -2.5879, 1e-6);
    }
    EXPECT_TRUE(Wait::until([&] { return sheetLatitudes() == QStringList(2, QStringLiteral("51.454500")); }))
        << "the sheet reads the photos' facts again";

    ASSERT_TRUE(Wait::until([&] { return !controller.window()->findChild<GPSPromptView *>(); }));
    controller.windowMessages().hideBanner();
    commands().setGPS();
    control<QPushButton>(prompt<GPSPromptView>(), QStringLiteral("Set"))->click();
    EXPECT_EQ(bannerWhenShown(), QStringLiteral("GPS set: 2 photos"));
    EXPECT_FALSE(position(QStringLiteral("IMG_1.JPG")));
    EXPECT_FALSE(position(QStringLiteral("IMG_2.JPG")));
    EXPECT_TRUE(Wait::until([&] { return sheetLatitudes() == QStringList(2, QString()); }));
}

// Over a real GPS logger's track: a photo taken on the track is placed; one without a
// capture time and one taken hours later are left alone and not counted. The tests' clock
// is UTC, so the cameras' wall-clock times are the track's.
TEST_F(ToolPlaceCommandsTest, ImportGPSPlacesThePhotosOnTheTrack)
{
    photo(QStringLiteral("IMG_1.JPG"), QStringLiteral("2003:05:24 17:09:50"));
    photo(QStringLiteral("IMG_2.JPG"), QString());
    photo(QStringLiteral("IMG_3.JPG"), QStringLiteral("2003:05:24 19:00:00"));
    const QString track = ImageFiles::copySample(QStringLiteral("Geotag.gpx"), root.path());
    openAll(3);

    const std::shared_ptr<QString> panel = answerFileDialog(track);
    commands().importGPX();
    EXPECT_EQ(*panel, QStringLiteral("Choose a GPX track"));
    control<QPushButton>(prompt<NumberPromptView>(), QStringLiteral("OK"))->click();
    EXPECT_EQ(bannerWhenShown(), QStringLiteral("Placed 1 of 3 photos on the track"));
    ASSERT_TRUE(position(QStringLiteral("IMG_1.JPG")));
    EXPECT_NEAR(position(QStringLiteral("IMG_1.JPG"))->lat, 43.6412882, 1e-6);
    EXPECT_NEAR(position(QStringLiteral("IMG_1.JPG"))->lon, -116.0619162, 1e-6);
    EXPECT_FALSE(position(QStringLiteral("IMG_2.JPG")));
    EXPECT_FALSE(position(QStringLiteral("IMG_3.JPG")));
}

// Tracks the command can't use: no timed point says so; a file far too big for a track
// ends the command without a word or a prompt, and without being read.
TEST_F(ToolPlaceCommandsTest, ImportGPSRefusesTracksItCantUse)
{
    photo(QStringLiteral("IMG_1.JPG"));
    put(path(QStringLiteral("Waypoints.gpx")), gpx(QStringLiteral("<wpt lat=\"51.45\" lon=\"-2.58\"><name>Church</name></wpt>")));
    QFile huge(path(QStringLiteral("Huge.gpx")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 30));
    huge.close();
    openAll(1);

    answerFileDialog(path(QStringLiteral("Waypoints.gpx")));
    commands().importGPX();
    EXPECT_EQ(bannerWhenShown(), QStringLiteral("That GPX file has no timed points."));
    controller.windowMessages().hideBanner();
    answerFileDialog(path(QStringLiteral("Huge.gpx")));
    commands().importGPX();
    EXPECT_FALSE(controller.windowMessages().banner().shown);
    EXPECT_FALSE(controller.window()->findChild<NumberPromptView *>());
}

// Ten photos at one spot ask once. One already names its city, and the question says so:
// Cancel writes nothing, filling only the empty fields keeps that city while the rest of
// the place goes in, and Replace puts the geocoder's city over it.
TEST_F(ToolPlaceCommandsTest, ReverseGeocodeAsksOncePerSpotAndAsksBeforeReplacing)
{
    // Where a camera keeps it: in the Exif.
    ASSERT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-GPSLatitude=51.4541"), QStringLiteral("-GPSLatitudeRef=N"),
                                           QStringLiteral("-GPSLongitude=2.5879"), QStringLiteral("-GPSLongitudeRef=W")},
                                          photo(QStringLiteral("IMG_0.JPG"))));
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("IMG_0.JPG")), path(QStringLiteral("IMG_%1.JPG").arg(i))));
    IPTC::write({{QStringLiteral("City"), IPTC::Value(QStringLiteral("Bath"))}}, Photo(path(QStringLiteral("IMG_0.JPG"))), std::nullopt);
    openAll(10);

    struct Case
    {
        int answer; // the button pressed
        const char *asked;
        const char *told; // none: the run ends without a word
        const char *city;
        const char *country;
    };
    const Case cases[] = {
        {2, "1 of these photos already have a place filled in", nullptr, "Bath", ""},
        {0, "1 of these photos already have a place filled in", "Places filled in: 10 photos", "Bath", "United Kingdom"},
        {1, "10 of these photos already have a place filled in", "Places filled in: 10 photos", "Bristol", "United Kingdom"},
    };
    for (const Case &each : cases) {
        questions.clear();
        alerts.clear();
        controller.windowMessages().setAlertRunner([&](const Alert &alert) {
            alerts.append(alert);
            return each.answer;
        });
        controller.windowMessages().hideBanner();
        commands().reverseGeocode();
        EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), QStringLiteral("Looking up 10 places…"));
        ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
        EXPECT_EQ(alerts[0].message, QLatin1String(each.asked));
        EXPECT_EQ(alerts[0].buttons,
                  (QStringList{QStringLiteral("Fill Empty Fields Only"), QStringLiteral("Replace"), QStringLiteral("Cancel")}));
        if (each.told)
            EXPECT_TRUE(Wait::until([&] { return controller.windowMessages().banner().text.trimmed() == QLatin1String(each.told); }))
                << each.told;
        controller.library()->waitForWrites();
        QCoreApplication::processEvents();
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(controller.windowMessages().banner().text.trimmed(),
                  each.told ? QString::fromLatin1(each.told) : QStringLiteral("Looking up 10 places…"));
        const IPTC::Values first = IPTC::readEmbedded(path(QStringLiteral("IMG_0.JPG")));
        EXPECT_EQ(first.value(QStringLiteral("City")), QLatin1String(each.city)) << each.answer;
        EXPECT_EQ(first.value(QStringLiteral("Country")), QLatin1String(each.country)) << each.answer;
    }
    const IPTC::Values other = IPTC::readEmbedded(path(QStringLiteral("IMG_9.JPG")));
    EXPECT_EQ(other.value(QStringLiteral("City")), QStringLiteral("Bristol"));
    EXPECT_EQ(other.value(QStringLiteral("State/Province")), QStringLiteral("England"));
    EXPECT_EQ(other.value(QStringLiteral("ISO Country Code")), QStringLiteral("GB"));
    EXPECT_EQ(other.value(QStringLiteral("Sublocation")), QStringLiteral("Clifton"));
}

// A geocoder that finds nothing (offline, the open sea): nothing is asked or written, and
// the run ends by saying no photo was filled in.
TEST_F(ToolPlaceCommandsTest, ReverseGeocodeWithNoPlaceFillsNothing)
{
    ASSERT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-GPSLatitude=50"), QStringLiteral("-GPSLatitudeRef=N"),
                                           QStringLiteral("-GPSLongitude=20"), QStringLiteral("-GPSLongitudeRef=W")},
                                          photo(QStringLiteral("IMG_1.JPG"))));
    openAll(1);
    int asked = 0;
    ToolPlaceCommands(controller.commandNeighbours(), [&](double, double, ReverseGeocoder::Answered answered) {
        ++asked;
        answered(std::nullopt);
    }).reverseGeocode();
    EXPECT_TRUE(Wait::until([&] { return controller.windowMessages().banner().text.trimmed() == QStringLiteral("Places filled in: 0 photos"); }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(IPTC::readEmbedded(path(QStringLiteral("IMG_1.JPG"))), IPTC::Values());
}

// Photos without a position: nothing is asked.
TEST_F(ToolPlaceCommandsTest, ReverseGeocodeWithoutGPSSaysSo)
{
    photo(QStringLiteral("IMG_1.JPG"));
    openAll(1);
    commands().reverseGeocode();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), QStringLiteral("None of these photos has GPS."));
    EXPECT_TRUE(questions.isEmpty());
}
