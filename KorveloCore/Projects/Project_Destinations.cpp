// The project's destinations and what its record tells the program of them.
#include "KorveloCore/Projects/Project.h"

#include "Platform/Drives/Destinations.h"

// On success the record gains the destination that Destinations hands back; on refusal its text is
// returned and the list stays as it was.
std::optional<QString> Project::chooseDestination(const QString &folder)
{
    const Destinations::Choice chosen = Destinations::shared().choose(folder);
    if (!chosen.destination)
        return chosen.refusal;
    QList<Destination> kept = destinations.value_or(QList<Destination>());
    // An older entry for the same folder goes first, so a folder chosen twice is listed once, at
    // the end.
    kept.removeIf([&](const Destination &each) { return each.folder == chosen.destination->folder; });
    kept.append(*chosen.destination);
    destinations = kept;
    return std::nullopt;
}

std::optional<QString> Project::chooseDestinations()
{
    // Stops at the first refusal; folders accepted before it stay in the record.
    for (const std::optional<QString> &folder : {std::optional<QString>(root()), backupPath, copyTo}) {
        if (!folder)
            continue;
        if (std::optional<QString> refusal = chooseDestination(*folder))
            return refusal;
    }
    return std::nullopt;
}

void Project::teachDestinations() const
{
    for (const Destination &destination : destinations.value_or(QList<Destination>()))
        Destinations::shared().learn(destination);
}

void Project::adoptOwnFolder() const
{
    teachDestinations();
    // Chooses only when the taught destinations don't already cover the root; a refusal here is
    // dropped.
    if (!Destinations::shared().holding(root()))
        Destinations::shared().choose(root());
}
