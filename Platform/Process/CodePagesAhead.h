#pragma once

// The program's own file and Qt's three libraries a launch runs through (Core, Gui, Widgets),
// read a byte a page on helper threads while the launch goes on. A virtual machine whose
// host keeps its own copy of the page tables traps each page's first access to the host
// even when the page is in the cache and mapped, 5–6 µs a page, and a launch runs through
// thousands of pages of code and constants: read ahead on other cores, the main thread
// finds them in place. Only pages already in the page cache are read, so a cold start does
// not wait for the disk to bring in code it never runs.
namespace CodePagesAhead {

// Starts the helpers, which end on their own once every page was read; they only read
// memory mapped until the process ends. Call once, early in main().
void start();

} // namespace CodePagesAhead
