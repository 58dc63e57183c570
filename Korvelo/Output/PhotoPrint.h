#pragma once

#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>

class QPrinter;

// Photos onto paper: each rendered by the export engine for its cell or page as that page
// comes, its caption and the header expanded by the template variables.
//
// Thread: main thread only, like the printer.
namespace PhotoPrint {

// Prints `photos` with `settings` onto `printer` as it is set up, on its full paper:
// captions expanded from `contexts` (the header from the first photo's). A photo that
// cannot be rendered leaves its cell white with its caption. False when the printer took
// no painting or couldn't finish the job.
bool print(const PrintSettings &settings, const QList<Photo> &photos, const QList<Variables::Context> &contexts,
           QPrinter &printer);

} // namespace PhotoPrint
