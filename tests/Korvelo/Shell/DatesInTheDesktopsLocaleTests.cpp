// The dates and times the windows show beside the Info window's follow the desktop's
// locale alike: the Backup Log and the backup tasks, the time strip's span, the ingest's
// off days, the ingest's time left, the thumbnails task and the Adjust Times picker, each
// where it is shown (the sent e-mail's task is read in MainControllerShareTests).
#include "Korvelo/BackupActivity/BackupLog.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/RunStatus.h"
#include "Korvelo/SheetChrome/TimeStrip.h"
#include "Korvelo/Tools/AdjustTimesView.h"
#include "KorveloCore/Projects/Project.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTimeZone.h"

#include <QDateTimeEdit>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

struct LocaleCase
{
    const char *name;
    const char *lcAll;
    const char *lcTime;
    const char *lang;
    const char *time;       // 14:30 on 14 June 2024
    const char *day;        // the Backup Log's day of it
    const char *sameYear;   // an off day in the project's year
    const char *otherYear;  // an off day of another year
    const char *picker;     // the Adjust Times picker on it
};

// The clock and calendar words each locale uses (ICU's narrow space before "PM").
const LocaleCase locales[] = {
    {"NoLanguage", "", "", "C.UTF-8", "14:30", "Fri, 14 Jun", "13 Jun", "20 Dec 2023", "14/06/2024, 14:30"},
    {"BritishTimes", "", "en_GB.UTF-8", "C.UTF-8", "14:30", "Fri, 14 Jun", "13 Jun", "20 Dec 2023", "14/06/2024, 14:30"},
    {"AmericanTimesBeforeAGermanLanguage", "", "en_US.UTF-8", "de_DE.UTF-8", "2:30\u202fPM", "Fri, Jun 14", "Jun 13", "Dec 20, 2023", "6/14/2024, 2:30\u202fPM"},
    {"German", "", "", "de_DE.UTF-8", "14:30", "Fr., 14. Juni", "13. Juni", "20. Dez. 2023", "14.6.2024, 14:30"},
    {"GermanAllBeforeAmericanTimes", "de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "14:30", "Fr., 14. Juni", "13. Juni", "20. Dez. 2023", "14.6.2024, 14:30"},
};

class DatesInTheDesktopsLocale : public testing::TestWithParam<LocaleCase>
{
protected:
    DatesInTheDesktopsLocale()
        : all("LC_ALL", GetParam().lcAll)
        , time("LC_TIME", GetParam().lcTime)
        , lang("LANG", GetParam().lang)
    {
    }

    static QDateTime afternoon() { return QDateTime(QDate(2024, 6, 14), QTime(14, 30), Qt::LocalTime); }

    ScopedTimeZone zone{"Europe/London"};
    ScopedEnvironmentVariable all;
    ScopedEnvironmentVariable time;
    ScopedEnvironmentVariable lang;
};

} // namespace

TEST_P(DatesInTheDesktopsLocale, BackupLogAndTasks)
{
    EXPECT_EQ(BackupLog::timeText(afternoon().toUTC()), QString::fromUtf8(GetParam().time));
    EXPECT_EQ(BackupLog::dayText(afternoon().toUTC()), QString::fromUtf8(GetParam().day));
}

TEST_P(DatesInTheDesktopsLocale, TimeStripSpan)
{
    TimeStrip strip;
    strip.resize(540, 34);
    strip.setDates({afternoon(), afternoon().addSecs(1800)}, TimeStrip::Range{afternoon(), afternoon().addSecs(1800)});
    const QString time = QString::fromUtf8(GetParam().time);
    EXPECT_TRUE(strip.label()->text().startsWith(time + QStringLiteral("–"))) << strip.label()->text().toStdString();
}

TEST_P(DatesInTheDesktopsLocale, IngestOffDays)
{
    Project project;
    project.name = QStringLiteral("Summit");
    project.firstDay = QDateTime(QDate(2024, 6, 14), QTime(0, 0), Qt::LocalTime);
    IngestModel model;
    model.setProject(project);
    EXPECT_EQ(model.offDateText(QStringLiteral("2024-06-13"), {3}),
              QStringLiteral("3 photos from %1 (the day before)").arg(QString::fromUtf8(GetParam().sameYear)));
    EXPECT_EQ(model.offDateText(QStringLiteral("2023-12-20"), {2}),
              QStringLiteral("2 photos from %1").arg(QString::fromUtf8(GetParam().otherYear)));
}

TEST_P(DatesInTheDesktopsLocale, IngestTimeLeft)
{
    // 155 seconds into a card at 85 MB/s, 90 seconds before its end at 14:30.
    const QDateTime now = afternoon().addSecs(-90);
    SourceProgress card;
    card.state = SourceProgress::State::copying;
    card.bytesDone = qint64(155 * 85e6);
    card.bytesTotal = qint64(245 * 85e6);
    card.started = now.addSecs(-155);
    EXPECT_EQ(RunStatus::timeLeftText({card}, now),
              QStringLiteral("About 2 minutes left (done around %1) \u00B7 63% \u00B7 85 MB/s").arg(QString::fromUtf8(GetParam().time)));
}

TEST_P(DatesInTheDesktopsLocale, ThumbnailsTaskEnded)
{
    ThumbBuilder::Job job;
    job.title = QStringLiteral("Day 1");
    job.total = job.done = 12;
    job.started = afternoon().addSecs(-60);
    job.finished = afternoon();
    EXPECT_EQ(ThumbBuilder::row(job, afternoon()).detail, QStringLiteral("12 photos \u00B7 %1").arg(QString::fromUtf8(GetParam().time)));
}

TEST_P(DatesInTheDesktopsLocale, AdjustTimesPicker)
{
    AdjustTimesView::Edited start;
    start.setFirst = true;
    start.first = afternoon();
    AdjustTimesView view(start, 1, [] {}, [](double) {}, afternoon());
    const auto *picker = view.findChild<QDateTimeEdit *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->text(), QString::fromUtf8(GetParam().picker));
}

INSTANTIATE_TEST_SUITE_P(Locales, DatesInTheDesktopsLocale, testing::ValuesIn(locales),
                         [](const testing::TestParamInfo<LocaleCase> &info) { return std::string(info.param.name); });
