#include "Korvelo/FolderOrganiser/NameGuide.h"

#include "Korvelo/FolderOrganiser/Step.h"

namespace FO::NameGuide {

namespace {

using Line = std::pair<QString, QString>;

Line finalsLine()
{
    return {QStringLiteral("FINALS"),
            QStringLiteral("You export finished photos into here: usually JPEGs, though TIFF or HEIF work too.")};
}

QList<Line> weddingLines(const Setup &setup)
{
    QList<Line> lines{{QStringLiteral("2027-06-14 Emma & Liam"),
                       QStringLiteral("One per wedding: the date and the couple's names, from the project you "
                                      "create for them.")}};
    if (setup.names)
        lines.append({QStringLiteral("Card 1 - ") + Step::examplePeople().at(0),
                      QStringLiteral("One per card as it comes in: the card's number, then who shot it. Who shot "
                                     "it comes from the camera: the first time a new camera's card goes into "
                                     "Ingest, it asks whose camera it is, and remembers it by serial number from "
                                     "then on.")});
    else
        lines.append({QStringLiteral("Card 1"),
                      QStringLiteral("One per card as it comes in, numbered in the order they arrive.")});
    return lines;
}

QList<Line> eventLines(const Setup &setup)
{
    QList<Line> lines;
    if (setup.perDay)
        lines.append({QStringLiteral("Day 1 - 10th"),
                      QStringLiteral("One per day, worked out from when each photo was taken, so a late card "
                                     "still lands on the right day.")});
    if (setup.team && setup.perPerson && setup.names)
        lines.append({Step::examplePeople().join(QStringLiteral(", ")),
                      QStringLiteral("One per photographer. It comes from the camera: the first time a new "
                                     "camera's card goes into Ingest, it asks whose camera it is, and remembers "
                                     "it by serial number, so its cards always go to the right person.")});
    lines.append({QStringLiteral("01, 02, 03"),
                  QStringLiteral("Batches, numbered in the order the cards come in. Leave them as they are, or "
                                 "type a name on the Ingest screen (Keynote, Break-out, Registration) and the "
                                 "folder gets it: 01 Keynote.")});
    if (setup.perCamera)
        lines.append({QStringLiteral("Camera A (Z8 1123)"),
                      QStringLiteral("One per camera: its letter, the model and the end of its serial number, so "
                                     "two cameras' files never mix.")});
    if (setup.selects)
        lines.append({QStringLiteral("Selects"), QStringLiteral("Copy to Selects puts your picks here, ready for Lightroom.")});
    return lines;
}

} // namespace

QList<std::pair<QString, QString>> lines(const Setup &setup)
{
    QList<Line> result;
    switch (setup.kind) {
    case Setup::Kind::wedding:
        result = weddingLines(setup);
        break;
    case Setup::Kind::event:
        result = eventLines(setup);
        break;
    case Setup::Kind::simple:
        result = {{QStringLiteral("01, 02, 03"),
                   QStringLiteral("One per batch of cards, numbered in the order they come in. Type a name on "
                                  "the Ingest screen, like Headshots, and the folder gets it: 01 Headshots.")}};
        break;
    }
    if (setup.finals)
        result.append(finalsLine());
    return result;
}

} // namespace FO::NameGuide
