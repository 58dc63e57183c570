#pragma once

#include <QString>

class QPushButton;

// A command drawn as a link beside the wizard's texts: flat, in the link colour, dimmed
// while disabled.
//
// Thread: main thread only.
namespace LinkButton {

QPushButton *make(const QString &title);

} // namespace LinkButton
