#pragma once

#include "Korvelo/Output/PrintSheetView.h"
#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>

class QPrinter;

// Photos onto paper: each rendered by the export engine for its cell or page as that page
// comes, its caption and the header expanded by the template variables.
//
// Thread: any one thread at a time for a printer that thread alone uses.
namespace PhotoPrint {

// What the export engine renders each photo with: fitted into 3,000 pixels for a proof,
// 900 for a contact sheet's cell, cropped when the settings apply crops.
ExportSettings renderSettings(const PrintSettings &settings);

// Prints `photos` with `settings` onto `printer` as it is set up, on its full paper:
// captions expanded from `contexts` (the header from the first photo's). A photo that
// cannot be rendered leaves its cell white with its caption. `pageDone` (when set) hears
// of each page painted and may stop the print. False when the printer took no painting,
// couldn't finish the job, or the print was stopped.
bool print(const PrintSettings &settings, const QList<Photo> &photos, const QList<Variables::Context> &contexts,
           QPrinter &printer, const PrintSheetView::PageDone &pageDone = {});

} // namespace PhotoPrint
