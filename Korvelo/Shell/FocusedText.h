#pragma once

// The text field that has the keyboard focus, for the menu commands that belong to it
// while one is focused: a key equivalent reaches such a field by itself (it accepts the
// shortcut override), but a command chosen with the mouse comes to the menu first.
//
// Main thread only.
namespace FocusedText {

enum class Edit { undo, redo, cut, copy, paste, selectAll };

// Has the focused text field do `edit`; false when no text field has the focus, or when
// the edit changes text and the field is read-only.
bool perform(Edit edit);

// Whether the focused text field has something for `edit` to act on: a step to undo or
// redo, selected text to cut; false when no text field has the focus.
bool has(Edit edit);

} // namespace FocusedText
