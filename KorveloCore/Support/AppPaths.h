#pragma once

#include <QString>

class Defaults;

// The one folder where the program keeps its own state for the user (caches, journals,
// logs, safety copies), and the carrying over of the earlier edition, Tavrin. Nothing
// here creates the folder: each keeper creates what it writes.
namespace AppPaths {

// The application's id on this desktop: its .desktop file, its name on the session bus,
// and how other programs (the Lightroom catalogue's SDK rows) know it.
inline constexpr char applicationId[] = "org.korvelo.Korvelo";

// The earlier edition's settings suite: its file is
// $XDG_CONFIG_HOME/<identifier>/Defaults.json, in the same format as ours.
inline constexpr char earlierEditionSuite[] = "Tavrin";

// $XDG_DATA_HOME/Korvelo. The first call (exactly once per process, whichever thread
// gets there first) moves the earlier edition's folder "Tavrin" into its place when only
// the old one exists; later calls take no lock and touch no file.
QString support();

// The resolution support() runs once: inside `dataFolder`, moves "Tavrin" to "Korvelo"
// unless "Korvelo" exists or "Tavrin" doesn't, ignoring a failed move, and gives the
// path of "Korvelo" whether or not it exists.
QString resolveSupport(const QString &dataFolder);

// Copies the nine settings the earlier edition shares with this one, once (guard
// "migratedFromTavrin"); a value already set here wins. Main thread, at launch, before
// background work reads the settings.
void migrateDefaults();

// The same between two given stores; without a readable `earlierFile` nothing happens
// and the guard stays unset, so the next launch tries again.
void migrateDefaults(Defaults &current, const QString &earlierFile);

} // namespace AppPaths
