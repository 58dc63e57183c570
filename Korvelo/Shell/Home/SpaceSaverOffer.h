#pragma once

class QDialog;

// The one-time offer of Space Saver: a window that introduces it and offers to open the
// program quietly at login, so Space Saver waits on the launcher icon. Considered once
// per account ("spaceSaverOffered"). Main thread only.
namespace SpaceSaverOffer {

// Shows the offer unless it was considered before; notes it as considered; shows nothing
// when the program already opens at login.
void showIfNotOffered();

// Brings the offer to the front, making it on first use; a closed offer comes back as it
// was left, with its problem text.
void show();

// The window, none until first shown.
QDialog *window();

} // namespace SpaceSaverOffer
