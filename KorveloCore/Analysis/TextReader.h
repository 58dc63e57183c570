#pragma once

#include "KorveloCore/Analysis/StoredText.h"

#include <QImage>
#include <QList>

// Reads the lines of text a photo shows (signs, badges, slides) with Tesseract's English
// model, line by line. Each thread keeps an engine of its own, made at its first call, so
// many threads may read at once.
namespace TextReader {

// The lines of an upright picture in the order the recogniser reports them; lines that
// are only spaces are left out. Never fails: no model, no picture or a failed recognition
// give an empty list.
QList<StoredText> read(const QImage &picture);

// Whether the recogniser and its English model could be loaded here.
bool available();

} // namespace TextReader
