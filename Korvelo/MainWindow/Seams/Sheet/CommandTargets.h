#pragma once

#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QList>
#include <QString>

#include <optional>

// The photos of the shown sheet a command acts on, and the template contexts of any of
// the sheet's photos.
class CommandTargets
{
public:
    virtual ~CommandTargets() = default;

    // By index into the sheet's photos: the loupe's photo, else the chosen ones in order.
    virtual QList<int> opPhotos() const = 0;
    // The same, or none after the "No photos selected" alert.
    virtual std::optional<QList<int>> needPhotos(const QString &verb) = 0;
    // One context per position, in order; blocks on the sheet's write queue.
    virtual QList<Variables::Context> contexts(const QList<int> &positions) const = 0;
};
