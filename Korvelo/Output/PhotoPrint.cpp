/*
 * Expands every caption before the first page is painted, then lends PrintSheetView a callback
 * that renders one photo by its index; the callback refers to locals of print(), so the view must
 * not outlive that call.
 */
#include "Korvelo/Output/PhotoPrint.h"

#include "Korvelo/Output/PrintSheetView.h"
#include "KorveloCore/Export/Exporter.h"

#include <QPrinter>

#include <exception>

namespace {

constexpr qint64 proofPixels = 3000;
constexpr qint64 cellPixels = 900;

QImage rendered(const Photo &photo, const ExportSettings &settings)
{
    // An exception let out of here would leave the painting loop and end the whole job, whereas a
    // null image costs one cell its picture.
    try {
        return Exporter::render(photo, settings, std::nullopt);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

ExportSettings PhotoPrint::renderSettings(const PrintSettings &settings)
{
    ExportSettings render;
    render.scaling = ExportSettings::Scaling::Fit;
    render.fitBox = settings.proofs ? proofPixels : cellPixels;
    render.applyCrop = settings.applyCrop;
    return render;
}

bool PhotoPrint::print(const PrintSettings &settings, const QList<Photo> &photos,
                       const QList<Variables::Context> &contexts, QPrinter &printer,
                       const PrintSheetView::PageDone &pageDone)
{
    QStringList captions;
    // The view counts photos by their captions, so `contexts` must not be longer than `photos`.
    for (const Variables::Context &context : contexts)
        captions.append(Variables::evaluate(settings.caption, context));
    const QString header = contexts.isEmpty() ? QString() : Variables::evaluate(settings.header, contexts.first());
    const ExportSettings render = renderSettings(settings);
    const PrintSheetView view(settings, captions, [&](qsizetype index) { return rendered(photos.at(index), render); },
                              header, printer.pageLayout().fullRectPoints().size());
    return view.print(printer, pageDone);
}
