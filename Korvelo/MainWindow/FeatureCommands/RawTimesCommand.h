#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "KorveloCore/PhotoTools/RawTimes.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Write Times into RAWs and Put Back Camera Times: the corrected capture time of each
// chosen RAW's sidecar goes into the RAW and its backup copy, and the camera's own time
// comes back from the log. The commands check and ask on the main thread; the files are
// written four at a time on a queue of their own, and the main thread reports.
//
// Thread: main thread only.
class RawTimesCommand
{
public:
    // Told at the end of a command: the files done and the failures (self-tests and tests
    // wait for it).
    using Done = std::function<void(int done, const QStringList &failures)>;
    explicit RawTimesCommand(const CommandNeighbours &neighbours, Done onDone = {});

    void writeTimesIntoRaws();
    void putBackCameraTimes();

private:
    // The photos the commands act on; none (with a beep and a banner) when there is no
    // sheet or nothing chosen.
    std::optional<QList<Photo>> photosActedOn();
    // An alert with one button, or a line in the log in a self-test run.
    void tell(const QString &title, const QString &text);
    // Whether the user goes on; always in a self-test run.
    bool confirm(const QString &message, const QString &text, const QString &button);
    void nothingToDo(const QString &why);
    void run(const QList<RawTimes::Job> &jobs, const QString &title, RawTimes::Run::Mode mode);

    CommandNeighbours m_neighbours;
    Done m_onDone;
};
