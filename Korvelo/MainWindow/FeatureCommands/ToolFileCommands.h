#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"

#include <QString>

#include <functional>

// The Tools menu's commands that rewrite or make photo files rather than metadata:
// Convert RAW to DNG, Apply Rotation to JPEGs, Trim Data After End of JPEGs, Embed ICC
// Profile into JPEGs and Extract JPEG Previews from RAW Photos. Each takes the chosen
// photos of the open sheet, runs the files on the sheet's write queue (the JPEG repairs
// a few side by side, the DNG converter on a thread of its own) and tells how it went
// once all have run.
//
// Thread: main thread only.
class ToolFileCommands
{
public:
    explicit ToolFileCommands(const CommandNeighbours &neighbours);

    void convertToDNG();
    void applyRotation();
    void trimJPEGs();
    void embedICC();
    void extractPreviews();

private:
    // Runs `repair` over the JPEG files of the chosen photos (the photo's own and its
    // companion) and reports with `success` of the number it changed.
    using Repair = std::function<QList<Tools::JpegRepair>(const QStringList &jpegs)>;
    void repairJPEGs(const QString &verb, const Repair &repair, const std::function<QString(int changed)> &success);

    CommandNeighbours m_neighbours;
};
