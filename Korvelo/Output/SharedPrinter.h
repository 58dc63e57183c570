#pragma once

class QPrinter;

// The one page layout of the process: Page Setup edits it and every print uses it, so the
// paper chosen there is the paper printed on.
//
// Thread: main thread only.
namespace SharedPrinter {

QPrinter &printer();

} // namespace SharedPrinter
