#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <array>

// Tesseract's reading of a picture line by line, inside the analysis module (LazyModule).
namespace TesseractText {

struct Line
{
    QString text;
    float confidence = 0; // 0 to 1
    std::array<float, 4> box{}; // left, top, width, height in fractions of the picture
};

// Whether the English model was found and loads on this thread.
bool available();
// The lines read, blank ones left out; none without the model.
QList<Line> read(const QImage &picture);

} // namespace TesseractText
