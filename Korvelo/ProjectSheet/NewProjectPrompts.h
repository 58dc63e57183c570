#pragma once

#include <QString>

// The prompts the New Project sheet offers for copying into a chat assistant with a
// client's brief. The reply format they ask for is the one the brief import reads.
namespace NewProjectPrompts {

QString event();
QString video();

} // namespace NewProjectPrompts
