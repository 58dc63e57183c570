#pragma once

#include "KorveloCore/Export/ExportJob.h"

#include <QString>

// The Export window's sentences and summaries, made from the job alone: the footer's
// headline, the closed sections' one-line summaries, the Export button's title and the
// quality word. Any thread.
namespace ExportTexts {

// "12.5", "12", and "12.0" for 12.04: whole values without decimals, others with one.
QString number(double value);
// "Maximum", "High", "Good", "Medium" or "Low".
QString qualityWord(double quality);
// "92  High".
QString qualityReadout(double quality);

// "12 photos as JPEG, 2048 px long edge, into FINALS › Exports".
QString headline(const ExportJob &job, qsizetype photos, const QString &whereText);
// "Export 12 Photos", "Export 1 Photo"; "Export…" for the other kinds.
QString exportButton(ExportJob::Kind kind, qsizetype photos);
// The folder question of "Ask me each time": "Export 12 photos to".
QString folderQuestion(qsizetype photos);

// The closed sections' summaries ("Export Location" is the model's own words).
QString namingSummary(const ExportJob &job);
QString fileSummary(const ExportSettings &settings);
QString sizeSummary(const ExportSettings &settings);
QString sharpeningSummary(const ExportSettings &settings);
QString metadataSummary(const ExportSettings &settings);
QString watermarkSummary(const ExportJob &job);
QString rawSummary(const ExportSettings &settings);

} // namespace ExportTexts
