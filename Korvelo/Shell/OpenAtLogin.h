#pragma once

// Whether this launch happened at login, when the program starts quietly: no window
// until the user reopens it, backups resuming in the background.
namespace OpenAtLogin {

// Decides once, before launching finishes: a launch at login when "KV_SIMULATE_LOGIN"
// is set (to any value). The program registers no autostart entry of its own yet, so no
// real login launch can be told apart.
void noteLaunch();

bool launchedAtLogin();

} // namespace OpenAtLogin
