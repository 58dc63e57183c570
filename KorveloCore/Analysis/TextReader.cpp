/*
 * Reads text through two functions looked up by name in a separate module, so this code works,
 * with no results, where they can't be found.
 */
#include "KorveloCore/Analysis/TextReader.h"

#include "KorveloCore/Analysis/Engines/TesseractText.h"
#include "Platform/Process/LazyModule.h"

namespace TextReader {

bool available()
{
    // Looked up at the first call and kept, a failed lookup included.
    static const auto engineAvailable = LazyModule::function<bool()>("korvelo-analysis", "korveloTextAvailable");
    return engineAvailable && engineAvailable();
}

QList<StoredText> read(const QImage &picture)
{
    static const auto readLines = LazyModule::function<QList<TesseractText::Line>(const QImage &)>("korvelo-analysis", "korveloReadText");
    QList<StoredText> found;
    if (!readLines)
        return found;
    for (const TesseractText::Line &line : readLines(picture))
        found.append(StoredText(line.text, line.confidence, line.box));
    return found;
}

} // namespace TextReader
