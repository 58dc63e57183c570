/*
 * Drives VideoIngestSelfTest inside the test process and compares its printed lines and quit
 * status with what each set of cards should give. run() replaces the print and quit callbacks
 * before start(), then waits for a status, so a test calls run() first and reads m_printed
 * afterwards.
 */
#include "Korvelo/Shell/SelfTests/VideoIngestSelfTest.h"

#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "tests/Korvelo/IngestModel/VideoIngestFixture.h"

using namespace std::chrono_literals;

class VideoIngestSelfTestRun : public VideoIngestFixture
{
protected:
    // Runs the test on `cards` until it quits; its status, or none when it never did.
    std::optional<int> run(const QStringList &cards, std::chrono::milliseconds limit)
    {
        VideoIngestSelfTest test(path("out"), cards, limit);
        std::optional<int> status;
        test.print = [this](const QString &line) { m_printed.append(line); };
        test.quit = [&](int code) { status = code; };
        test.start();
        // The 60 seconds bound a test that never quits. The status is then empty, which equals
        // neither 0 nor 1, so the caller's check fails.
        Wait::until([&] { return status.has_value(); }, std::chrono::seconds(60));
        return status;
    }

    QStringList m_printed;
};

TEST_F(VideoIngestSelfTestRun, aCardNeverReadIsNamedOnceTheLimitIsUpAndTheRunFails)
{
    // A card with no clips is read at once, however busy the machine: a clip's reading
    // could outlast the limit.
    ASSERT_TRUE(QDir().mkpath(path("empty")));
    EXPECT_EQ(run({path("empty"), path("missing")}, 300ms), 1);
    // The whole output is compared, so a line about the empty card would fail this too.
    EXPECT_EQ(m_printed.join(u'\n').toStdString(), "card missing: not read");
    EXPECT_FALSE(QFileInfo::exists(path("out/Video"))) << "nothing is copied";
}

TEST_F(VideoIngestSelfTestRun, readCardsAreListedCopiedAndTheirResultsPrinted)
{
    IngestServices services = IngestServices::current();
    services.videoReports = VideoReports::write;
    IngestServices::setCurrent(std::move(services));
    sonyCard(path("SONY"));
    clip(path("clips/B.MP4"));
    const std::optional<int> status = run({path("SONY"), path("clips")}, 60s);
    IngestServices::setCurrent(IngestServices::standIns());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m_printed.join('\n').toStdString(), "card SONY: 1 clips \u2192 A001\n"
                                                  "card clips: 1 clips \u2192 B001\n"
                                                  "result SONY: verified, roll A001, clock not filmed\n"
                                                  "result clips: verified, roll B001, clock not filmed");
}
