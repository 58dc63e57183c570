#pragma once

#include <QString>

#include <functional>

class HostedWindow;
class SpaceSaverDropper;

// Space Saver's drop window: one per process, made at its first showing and kept, with
// what it showed, when closed. It floats above other windows, also while another
// application is in front, and opens where the user last left it ("KVSpaceSaverDropper"),
// else centred.
//
// Main thread only.
namespace SpaceSaverDropperPanel {

inline const QString frameKey = QStringLiteral("KVSpaceSaverDropper");

// Shows the window, or brings it forward. `changedOriginals` (run when a run has rewritten
// photos in place) is the first showing's; later ones keep it.
void show(const std::function<void()> &changedOriginals);
// The window once made; none before.
HostedWindow *shared();
SpaceSaverDropper *dropper();

} // namespace SpaceSaverDropperPanel
