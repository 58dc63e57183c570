#pragma once

#include <QString>

#include <optional>

// Ejecting a card: its file system unmounted through UDisks2 on the system bus, then its
// drive powered off where UDisks2 allows it, so the reader lets go of the card. Without
// UDisks2 (no system bus, as in a container) a process allowed to unmount does it itself
// with umount2.
//
// Blocking (the unmount waits for the card's data to be written): call it off the main
// thread. Any thread.
namespace CardEject {

// Ejects the drive mounted at `mountPoint`. None when it is unmounted; otherwise the
// system's sentence saying why not ("Device or resource busy", UDisks2's message).
std::optional<QString> eject(const QString &mountPoint);

} // namespace CardEject
