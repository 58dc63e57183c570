#pragma once

#include <memory>

class QPrinter;

// The one page layout of the process: Page Setup edits it and every print uses it, so the
// paper chosen there is the paper printed on.
//
// Thread: main thread only.
namespace SharedPrinter {

QPrinter &printer();

// A printer of its own for one print, set up as the shared one is (its printer or PDF
// file, its paper): a print painted on a worker then never shares a printer with Page
// Setup or the next Print dialog.
std::unique_ptr<QPrinter> forJob();
// Keeps what the Print dialog chose for `job` (printer or file, paper) for the next
// print and Page Setup.
void remember(const QPrinter &job);

} // namespace SharedPrinter
