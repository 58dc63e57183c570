#pragma once

#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <optional>

// One source's progress and failures during an ingest run. The run updates its own copy
// and hands a copy to its owner after each change. A plain value.
struct SourceProgress
{
    enum class State {
        waiting,   // copying has not begun
        copying,   // files are being copied
        backingUp, // every file copied and verified; backup copies outstanding
        done,      // every file copied and every backup finished without failure
        failed,    // a file or backup failed, the card went away or the run was stopped
    };

    State state = State::waiting;
    // Files finished, copied or failed.
    int filesDone = 0;
    int filesTotal = 0;
    // Bytes written so far, chunk by chunk (chunks of copies that later failed included).
    std::int64_t bytesDone = 0;
    std::int64_t bytesTotal = 0;
    // One line per failed file: the file name, ": " and the failure's description.
    QStringList failures;
    // Files copied and verified.
    int copied = 0;
    // The card went away during the run.
    bool removed = false;
    // The run was cancelled before the source was finished.
    bool stopped = false;
    // The names of the source's files left on it because their names are hidden ("..JPG")
    // or they are symbolic links (CardScanner::hiddenFiles): never planned, so not among
    // filesTotal.
    QStringList hiddenFiles;
    int backupTotal = 0;
    // Backup copies finished without error.
    int backupDone = 0;
    // "Backup of ", the backup target's file name, ": " and the error.
    QStringList backupFailures;
    // Backup copies waiting for their drive to come back.
    int backupWaiting = 0;
    std::optional<QDateTime> started;
    std::optional<QDateTime> finished;
    // The names of the files the plan left on the source (SourcePlan::left): never planned,
    // so not among filesTotal.
    QStringList leftOnCard{};
    // The clips in the card's video folders beside its DCIM folder (CardScanner::
    // videoBesidePhotos), by path on the card: a photo ingest reads DCIM only and leaves
    // them to the video ingest.
    QStringList clipsLeft{};

    // Every file that stays on the source, hidden, left by choice or left to the video
    // ingest: while there is one, nothing may call the card safe to format.
    QStringList stayingOnCard() const { return hiddenFiles + leftOnCard + clipsLeft; }
};
