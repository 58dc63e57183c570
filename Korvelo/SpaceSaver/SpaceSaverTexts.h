#pragma once

#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The Space Saver window's words and figures, made from the model's values alone: the
// form's count line, save text and too-big warning, the progress's time left, and the
// summary's totals, chips and biggest savings. Any thread.
namespace SpaceSaverTexts {

// "10 JPEGs · 84 MB · 10 other files left alone".
QString countLine(qsizetype jpegs, qint64 totalBytes, int others);
// "Save 42 MB", or "Save Space" without an estimate that saves anything.
QString saveText(qint64 totalBytes, std::optional<qint64> estimatedAfter);
// "3 photos (up to 6000 × 4000 px) need up to 19 MB to look untouched. At 15 MB they would
// lose visible quality."
QString warningLine(const QList<SpaceSaver::Estimate> &tooBig, int recommendedMB, const QString &maxText);
// The three choices for photos too big to fit unseen.
QString tooBigLabel(SpaceSaver::TooBig choice, const QList<SpaceSaver::Estimate> &tooBig, qint64 maxBytes,
                    const QString &maxText);
// "About 30 seconds left", "About 3 minutes left"; empty before the first photo or under
// a second.
QString timeLeft(double elapsedSeconds, int done, qsizetype total);

// What a finished run did, counted over its results.
struct Summary
{
    qint64 before = 0, after = 0;
    int smaller = 0, pixels = 0, visibleLoss = 0, alreadySmall = 0, left = 0, signedPhotos = 0;
    QStringList failures; // "IMG_1.jpg: CMYK JPEG"
    int notDone = 0;

    static Summary of(const QList<SpaceSaver::Result> &results, qsizetype jpegs);
    int percentage() const;
    QStringList chips() const;
};

// The results that saved most, largest first (equal savings in result order), at most six.
QList<SpaceSaver::Result> biggest(const QList<SpaceSaver::Result> &results);

} // namespace SpaceSaverTexts
