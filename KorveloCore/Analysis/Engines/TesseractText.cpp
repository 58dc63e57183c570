#include "KorveloCore/Analysis/Engines/TesseractText.h"

#include "KorveloCore/Analysis/Engines/TextRegions.h"

#include <QLoggingCategory>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

#include <omp.h>

Q_LOGGING_CATEGORY(textLog, "korvelo.analysis.text")

namespace TesseractText {

namespace {

// One engine per thread: Tesseract's engines are not shared between threads, and loading
// the model takes longer than reading a picture.
class Engine
{
public:
    Engine()
    {
        // Tesseract asks OpenMP for four threads a picture, which spin while they wait; on a
        // busy machine they only fight for the cores, and a reading took fifty times as long.
        // Dynamic threads let the runtime give fewer as the machine's load rises.
        omp_set_dynamic(1);
        // Its progress lines would flood the program's own output.
        if (m_api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
            qCWarning(textLog) << "no English text model: photos are read without words";
            return;
        }
        m_api.SetVariable("debug_file", "/dev/null");
        // Words on signs and badges lie anywhere in a photo, not in a page's columns.
        m_api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        m_ready = true;
    }
    ~Engine() { m_api.End(); }

    bool isReady() const { return m_ready; }
    tesseract::TessBaseAPI &api() { return m_api; }

private:
    tesseract::TessBaseAPI m_api;
    bool m_ready = false;
};

Engine &engine()
{
    thread_local Engine own;
    return own;
}

bool isBlank(const QString &line)
{
    for (const QChar character : line) {
        if (character != QLatin1Char(' ') && character != QLatin1Char('\t'))
            return false;
    }
    return true;
}

QList<Line> lines(tesseract::TessBaseAPI &api, int width, int height)
{
    QList<Line> found;
    std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator());
    if (!line)
        return found;
    do {
        const std::unique_ptr<char[]> utf8(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!utf8)
            continue;
        QString text = QString::fromUtf8(utf8.get());
        // The line's own end is the engine's separator, not part of what it read.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (isBlank(text))
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            continue;
        const float confidence = line->Confidence(tesseract::RIL_TEXTLINE) / 100.0F;
        found.append(Line{text, confidence,
                          {float(left) / float(width), float(top) / float(height), float(right - left) / float(width),
                           float(bottom - top) / float(height)}});
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return found;
}

} // namespace

bool available()
{
    return engine().isReady();
}

QList<Line> read(const QImage &picture)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return {};
    Engine &own = engine();
    if (!own.isReady())
        return {};
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // Reading a whole photo costs about a second even when it shows no words; the regions
    // cost a few milliseconds.
    const QList<QRect> regions = TextRegions::find(grey);
    if (regions.isEmpty())
        return {};
    tesseract::TessBaseAPI &api = own.api();
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // Photos carry no reliable print resolution; this keeps the engine from guessing.
    api.SetSourceResolution(300);
    QList<Line> found;
    for (const QRect &region : regions) {
        // The engine reports boxes on the whole picture, wherever the rectangle lies.
        api.SetRectangle(region.x(), region.y(), region.width(), region.height());
        if (api.Recognize(nullptr) == 0)
            found += lines(api, grey.width(), grey.height());
    }
    api.Clear();
    return found;
}

} // namespace TesseractText

extern "C" bool korveloTextAvailable()
{
    return TesseractText::available();
}

extern "C" QList<TesseractText::Line> korveloReadText(const QImage &picture)
{
    return TesseractText::read(picture);
}
