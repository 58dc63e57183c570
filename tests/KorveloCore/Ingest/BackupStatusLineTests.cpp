// The one-line backup state of a drive.
#include "KorveloCore/Ingest/Backup/BackupStatus.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// `state` and `timeLeft` are the input, `text` and `upToDate` the expected line. `name` becomes
// part of the test's name, so it may hold only letters and digits.
struct LineCase
{
    const char *name;
    BackupDriveState state;
    std::optional<QString> timeLeft;
    QString text;
    bool upToDate;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of LineCase; without
// it a failure would print the row as raw bytes.
void PrintTo(const LineCase &row, std::ostream *out)
{
    *out << row.name;
}

// Failed jobs are part of the totals, not added to them: waiting(2, 1, 2, 0) means two photos,
// both failed, and one change still to go.
BackupDriveState waiting(int photos, int changes, int failedPhotos = 0, int failedChanges = 0)
{
    BackupDriveState state;
    state.photos = photos;
    state.changes = changes;
    state.failedPhotos = failedPhotos;
    state.failedChanges = failedChanges;
    return state;
}

// Takes and returns the state by value, so that the helpers nest, as in full(unplugged(waiting(0,
// 0))).
BackupDriveState unplugged(BackupDriveState state)
{
    state.connected = false;
    return state;
}

BackupDriveState full(BackupDriveState state)
{
    state.full = true;
    return state;
}

const QString soon = QStringLiteral("under a minute");

class BackupStatusLine : public testing::TestWithParam<LineCase>
{
protected:
    // The expected "1,500 photos" needs a fixed locale for its comma. The default locale is shared
    // by the whole process, hence the reset in TearDown.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(BackupStatusLine, SaysWhatWaitsAndWhy)
{
    const LineCase &row = GetParam();
    const BackupStatus::Line line = BackupStatus::line(row.state, QStringLiteral("Card B"), row.timeLeft);
    EXPECT_EQ(line.text, row.text);
    EXPECT_EQ(line.upToDate, row.upToDate);
}

// The rows fix which message wins. Nothing waiting beats both unplugged and full, and full beats
// failures. The failure text needs every waiting job to have failed: with 2 of 2 photos failed but
// 1 change left the line still says "Backing up". The estimate shows only beside photos, never for
// changes alone.
INSTANTIATE_TEST_SUITE_P(
    States, BackupStatusLine,
    testing::Values(
        LineCase{"nothingWaits", waiting(0, 0), soon, QStringLiteral("Backed up to Card B \u2713"), true},
        LineCase{"nothingWaitsUnpluggedAndFull", full(unplugged(waiting(0, 0))), std::nullopt,
                 QStringLiteral("Backed up to Card B \u2713"), true},
        LineCase{"unplugged", unplugged(waiting(1, 2)), std::nullopt,
                 QStringLiteral("Backup drive Card B not plugged in: 1 photo, 2 changes waiting"), false},
        LineCase{"fullWinsOverFailures", full(waiting(4, 0, 4, 0)), std::nullopt,
                 QStringLiteral("Backup drive Card B is full: 4 photos waiting"), false},
        LineCase{"copyingWithEstimate", waiting(1500, 1), soon,
                 QStringLiteral("Backing up to Card B: 1,500 photos, 1 change \u00B7 under a minute"), false},
        LineCase{"copyingWithoutEstimate", waiting(2, 0), std::nullopt, QStringLiteral("Backing up to Card B: 2 photos"),
                 false},
        LineCase{"changesAloneNeverShowTheEstimate", waiting(0, 3), soon, QStringLiteral("Syncing 3 changes to Card B\u2026"),
                 false},
        LineCase{"oneChange", waiting(0, 1), std::nullopt, QStringLiteral("Syncing 1 change to Card B\u2026"), false},
        LineCase{"failedPhotosButChangesGoOn", waiting(2, 1, 2, 0), std::nullopt,
                 QStringLiteral("Backing up to Card B: 2 photos, 1 change"), false},
        LineCase{"everythingFailed", waiting(2, 1, 2, 1), soon,
                 QStringLiteral("Backup to Card B: 2 photos, 1 change failed, will try again"), false}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

} // namespace
