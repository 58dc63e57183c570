/*
 * Checks the wording of the ingest footer, which is built from plain values without a window or a
 * running ingest. The first test covers the summary shown before a copy: file count, size,
 * destination and estimated time. The second fills in a Facts record for each situation and
 * compares the complete list of lines, with order and style, so an extra or missing line fails as
 * well. Both run under the fixture's US English locale, since the expected numbers have its
 * separators.
 */
#include "Korvelo/IngestWindow/Shared/FooterText.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using Line = FooterText::Line;
using Style = Line::Style;
using FooterState = FooterText::State;

class FooterTexts : public testing::Test
{
protected:
    // The default locale belongs to the whole process; TearDown sets it to C so that later tests
    // don't inherit the thousands separators.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static Project expo()
    {
        Project project;
        project.name = "Expo";
        project.folder = "/media/u/Work/Jobs/2025-05-10 Expo";
        project.backupPath = "/media/u/Backup/2025-05-10 Expo";
        return project;
    }
};

// A finished run with no backup, nothing left behind and no warnings; the finished cases below
// each change only what they are about.
FooterText::Facts done()
{
    FooterText::Facts facts;
    facts.state = FooterState::done;
    return facts;
}

} // namespace

TEST_F(FooterTexts, TheSummarySaysWhatWillBeCopiedWhereAndHowLong)
{
    Project plain = expo();
    plain.backupPath.reset();
    Project raws = plain;
    raws.rawsAndFinals = true;
    Project planned = expo();
    planned.folderPlan = FolderPlan{};
    planned.folderPlan->parent = "RAW: originals";
    // Keeps rawsAndFinals from raws but adds an empty plan. The expected text has no RAWS folder,
    // so a plan overrides the flag even when it names no parent.
    Project planWithoutParent = raws;
    planWithoutParent.folderPlan = FolderPlan{};
    struct Case
    {
        const char *name;
        int files;
        qint64 bytes;
        std::optional<Project> project;
        QString summary;
    };
    // Times follow from the 120 MB/s passed below, rounded up and at least one minute. 48.3 GB
    // takes 402.5 s, so 7 minutes; 7.2 GB takes exactly 60 s, so 1 minute, and a single byte more
    // makes it 2. Without a project there is no destination to name and the summary is empty.
    const Case cases[] = {
        {"the example", 1204, 48'300'000'000, expo(),
         "Copying 1,204 files (48.30 GB) into 2025-05-10 Expo and the backup. About 7 minutes."},
        {"one file, nothing to copy", 1, 0, plain, "Copying 1 file (0 bytes) into 2025-05-10 Expo. About 1 minute."},
        {"no file", 0, 0, plain, "Copying 0 files (0 bytes) into 2025-05-10 Expo. About 1 minute."},
        {"rounds up to one minute", 2, 7'200'000'000, plain, "Copying 2 files (7.20 GB) into 2025-05-10 Expo. About 1 minute."},
        {"just over a minute", 2, 7'200'000'001, plain, "Copying 2 files (7.20 GB) into 2025-05-10 Expo. About 2 minutes."},
        {"RAWS without a plan", 3, 1'000'000, raws, "Copying 3 files (1.0 MB) into 2025-05-10 Expo › RAWS. About 1 minute."},
        {"a plan's parent made safe", 3, 1'000'000, planned,
         "Copying 3 files (1.0 MB) into 2025-05-10 Expo › " + FolderPlan::safe("RAW: originals")
             + " and the backup. About 1 minute."},
        {"a plan without parent", 3, 1'000'000, planWithoutParent, "Copying 3 files (1.0 MB) into 2025-05-10 Expo. About 1 minute."},
        {"no project", 3, 1'000'000, std::nullopt, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FooterText::summary(c.files, c.bytes, 120, c.project), c.summary) << c.name;
}

TEST_F(FooterTexts, EachStateSaysItsOwnLines)
{
    FooterText::Facts blocked;
    blocked.blockers = {"Choose a card.", "The backup drive isn't plugged in."};
    // Set although it must not appear: while anything blocks the start, the blockers take the
    // summary's place, one line each.
    blocked.summary = "Copying…";
    blocked.preparing = "Stacks: 3 of 9";
    FooterText::Facts ready;
    ready.summary = "Copying 3 files (1 MB) into Expo. About 1 minute.";
    // No time left and no stack progress yet, so both lines fall back to their waiting texts.
    FooterText::Facts copying;
    copying.state = FooterState::copying;
    FooterText::Facts checking = copying;
    // Stacks are switched off here, yet a progress text that is present is still shown.
    checking.prepareStacks = false;
    checking.timeLeft = "About 3 minutes left";
    checking.preparing = "Stacks: 3 of 9";
    FooterText::Facts backedUp = done();
    backedUp.backedUp = true;
    FooterText::Facts backingUp = done();
    backingUp.backedUp = true;
    // Set together with backedUp to show that a backup still under way wins over the "backed up"
    // wording.
    backingUp.backingUp = true;
    FooterText::Facts incomplete = done();
    // An incomplete run gets no headline about what was copied, only the star warning and what was
    // left on each card.
    incomplete.incomplete = true;
    incomplete.starWarning = "1 photo's camera stars didn't reach the sidecar.";
    incomplete.leftOnCards = {{"EOS_DIGITAL", {1}, "other dates"}, {"NIKON", {1204}, "folders unticked"}};
    FooterText::Facts leftByChoice = backedUp;
    leftByChoice.leftOnCards = {{"EOS_DIGITAL", {1}, "other dates"}};
    // The counts are photos first, then videos: {0, 2} is two videos and {1} one photo. The same
    // card appears twice because each reason has its own line.
    FooterText::Facts videosLeft = done();
    videosLeft.leftOnCards = {{"NIKON_Z6", {0, 2}, "other dates"}, {"NIKON_Z6", {1}, "no capture date"}};
    // At most five names are listed, so seven files give five names "and 2 more". Names that begin
    // with a dot are reported as hidden and the others as symbolic links; CANON has both, so its
    // line groups them by reason.
    FooterText::Facts hidden = done();
    hidden.hiddenFiles = {{"EOS_DIGITAL", {"..JPG"}},
                          {"NIKON", {"._1", "._2", "._3", "._4", "._5", "._6", "._7"}},
                          {"CANON", {"..JPG", "IMG_0003.JPG", "102CANON"}}};
    struct Case
    {
        const char *name;
        FooterText::Facts facts;
        QList<Line> lines;
    };
    const Case cases[] = {
        {"blocked", blocked,
         {{"Choose a card.", Style::orange}, {"The backup drive isn't plugged in.", Style::orange}, {"Stacks: 3 of 9", Style::secondary}}},
        {"ready", ready, {{"Copying 3 files (1 MB) into Expo. About 1 minute.", Style::medium}}},
        {"copying before any progress", copying,
         {{"Copying…", Style::medium}, {"Stacks: waiting for the first photos", Style::secondary}}},
        {"copying without stacks", checking, {{"About 3 minutes left", Style::medium}, {"Stacks: 3 of 9", Style::secondary}}},
        {"done with a backup", backedUp, {{"All copied, backed up and verified.", Style::green}}},
        {"done without a backup never claims one", done(), {{"All copied and verified.", Style::green}}},
        {"still backing up", backingUp,
         {{"Copied to this computer and checked. You can start culling; the backup carries on by itself.", Style::green},
          {"Backing up…", Style::secondary}}},
        {"files with hidden names or links", hidden,
         {{"Copied and verified, but not everything: files stay on the card, so don't format it yet.", Style::orange},
          {"1 file left on EOS_DIGITAL: ..JPG (hidden name).", Style::orange},
          {"7 files left on NIKON: ._1, ._2, ._3, ._4, ._5 and 2 more (hidden names).", Style::orange},
          {"3 files left on CANON: ..JPG (hidden name); IMG_0003.JPG, 102CANON (symbolic links).", Style::orange}}},
        {"photos left by choice", leftByChoice,
         {{"Copied, backed up and verified, but not everything: files stay on the card, so don't format it yet.",
           Style::orange},
          {"1 photo was left on EOS_DIGITAL (other dates). Don't format it until they're safe elsewhere.", Style::orange}}},
        {"videos and an undated photo left", videosLeft,
         {{"Copied and verified, but not everything: files stay on the card, so don't format it yet.", Style::orange},
          {"2 videos were left on NIKON_Z6 (other dates). Don't format it until they're safe elsewhere.", Style::orange},
          {"1 photo was left on NIKON_Z6 (no capture date). Don't format it until they're safe elsewhere.", Style::orange}}},
        {"incomplete", incomplete,
         {{"1 photo's camera stars didn't reach the sidecar.", Style::orange},
          {"1 photo was left on EOS_DIGITAL (other dates). Don't format it until they're safe elsewhere.", Style::orange},
          {"1,204 photos were left on NIKON (folders unticked). Don't format it until they're safe elsewhere.", Style::orange}}},
    };
    // Compares whole lists, so the order of the lines counts too.
    for (const Case &c : cases)
        EXPECT_EQ(FooterText::lines(c.facts), c.lines) << c.name;
}

