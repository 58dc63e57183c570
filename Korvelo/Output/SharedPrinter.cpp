/*
 * Copies destination and page layout between printers in both directions; other choices, such as
 * the number of copies or duplex, are not carried over.
 */
#include "Korvelo/Output/SharedPrinter.h"

#include <QPrinter>

namespace {

void copyDestinationAndPaper(const QPrinter &from, QPrinter &to)
{
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to.setOutputFormat(QPrinter::PdfFormat);
        to.setOutputFileName(from.outputFileName());
    } else {
        to.setOutputFormat(QPrinter::NativeFormat);
        to.setPrinterName(from.printerName());
    }
    // Set last, so that the choice of printer above can't replace the chosen paper.
    to.setPageLayout(from.pageLayout());
}

} // namespace

QPrinter &SharedPrinter::printer()
{
    static QPrinter printer;
    return printer;
}

std::unique_ptr<QPrinter> SharedPrinter::forJob()
{
    auto job = std::make_unique<QPrinter>();
    copyDestinationAndPaper(printer(), *job);
    return job;
}

void SharedPrinter::remember(const QPrinter &job)
{
    copyDestinationAndPaper(job, printer());
}
