#pragma once

// Keeps {clipboardtext} answering with the clipboard's plain text. Template variables may
// expand on any thread, but QClipboard belongs to the GUI thread, so the text is copied
// on the GUI thread whenever the clipboard changes and read from that copy.
namespace ClipboardText {

// Installs the provider; call once on the GUI thread after the QApplication exists.
void install();

} // namespace ClipboardText
