#pragma once

#include "KorveloCore/Export/ExportJob.h"

#include <QList>
#include <QString>

// A named export job: the seven built into the program and the user's own, kept in the
// settings as one JSON data item each. A plain value; any thread.
struct ExportPreset
{
    QString name; // also the preset's identity
    ExportJob job;

    QJsonObject toJson() const;

    // Made anew on each call: the social presets follow the saved social sizes.
    static QList<ExportPreset> builtIn();

    static inline const QString defaultsKey = QStringLiteral("exportPresets");
    // The stored presets that read, in stored order; empty when the stored value is not a
    // list of data items.
    static QList<ExportPreset> mine();
    // Stores `presets`, followed by the stored items that did not read (saved by a newer
    // version, say), so that saving or deleting a preset never loses them. A stored list
    // that is not all data items is kept aside in the settings before it is replaced.
    static void setMine(const QList<ExportPreset> &presets);

    friend bool operator==(const ExportPreset &, const ExportPreset &) = default;
};
