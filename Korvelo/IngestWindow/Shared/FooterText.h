#pragma once

#include "Korvelo/IngestModel/IngestRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The status lines of the ingest wizard's footer, from a plain account of the model, so
// every state's wording can be checked without a window.
namespace FooterText {

enum class State { ready, copying, done };

// A card's files the run left there: for their hidden names or as symbolic links, or as
// clips beside its DCIM folder, left to the video ingest.
struct CardFiles
{
    QString card;
    QStringList names;
};

struct Facts
{
    State state = State::ready;
    QStringList blockers;
    QString summary;
    std::optional<QString> timeLeft;
    std::optional<QString> preparing;
    bool prepareStacks = true;
    bool incomplete = false;
    bool backingUp = false; // a card of the run is still backing up
    bool backedUp = false;  // the run copied to a backup destination as well
    std::optional<QString> backupStatus;
    std::optional<QString> starWarning;
    IngestRunner::LeftOnCards leftOnCards;
    QList<CardFiles> hiddenFiles;
    QList<CardFiles> clipsLeft;
};

struct Line
{
    enum class Style { medium, secondary, orange, green };
    QString text;
    Style style = Style::medium;
    friend bool operator==(const Line &, const Line &) = default;
};

QList<Line> lines(const Facts &facts);

// "Copying 1,204 files (48.3 GB) into 2025-05-10 Expo and the backup. About 7 minutes.";
// empty without a project. `speed` in megabytes a second.
QString summary(int newFiles, qint64 newBytes, double speed, const std::optional<Project> &project);

// "3 photos were left on EOS_DIGITAL (other dates). Don't format it until they're safe
// elsewhere."; "1 photo and 2 videos were left on NIKON_Z6 (other dates). ..."
QString leftOnCardText(const IngestRunner::LeftOnCard &left);

// "1 file left on EOS_DIGITAL: ..JPG (hidden name)."; "3 files left on EOS_DIGITAL: ..JPG
// (hidden name); IMG_0003.JPG, 102CANON (symbolic links)."; a long group names its first few.
QString hiddenFilesText(const CardFiles &hidden);

// "2 clips left on EOS_DIGITAL for Ingest Video: PRIVATE/M4ROOT/CLIP/C0001.MP4,
// PRIVATE/M4ROOT/CLIP/C0002.MP4."; many clips name their first few.
QString clipsLeftText(const CardFiles &clips);

} // namespace FooterText
