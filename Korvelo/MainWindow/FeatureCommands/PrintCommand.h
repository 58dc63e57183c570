#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "Korvelo/Output/PrintRun.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QString>

#include <memory>

class QPrinter;

// "Print…": the chosen photos, or every photo the sheet shows when none is chosen, as
// contact sheets or proofs through the system Print dialog, whose "Print to File" saves a
// PDF. The sheet asks how; the pages are painted one at a time on a worker, each rendering
// only its own photos, so a sheet of hundreds never holds every picture at once and the
// window answers meanwhile. "Preparing print" shows the pages done and cancels; a print
// that fails says why in an alert.
//
// Thread: main thread only.
class PrintCommand
{
public:
    explicit PrintCommand(const CommandNeighbours &neighbours);

    void printPhotos();

private:
    // The print sheet, then the Print dialog; the job is titled `title`, the name of the
    // sheet's first folder.
    void choose(const QList<Photo> &photos, const QList<Variables::Context> &contexts, const QString &title);
    // Paints the job onto the printer the Print dialog set up, under its progress window.
    void run(PrintRun::Job job, std::shared_ptr<QPrinter> printer);

    CommandNeighbours m_neighbours;
};
