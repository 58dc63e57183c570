#pragma once

#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where below a destination a planned file goes: the job folder (or the settings' own
// photo folder), then a card or disk folder and the card's own folders as the settings
// ask. Made once per planning; folder() may be called from the planning thread only
// while the sources and settings it was made with live.
class IngestFolderRule
{
public:
    IngestFolderRule(const QStringList &sources, const QList<QList<SourceFile>> &scanned,
                     const IngestSettings &settings);

    // The folder of `file` of source `source`, relative, levels joined by "/", each a safe
    // name (FileName::safePath); empty for the destination itself.
    QString folder(const SourceFile &file, int source) const;

private:
    QStringList cardFolders(const SourceFile &file, int source) const;
    QStringList pmFolders(const SourceFile &file, int source) const;

    const QStringList &m_sources;
    const IngestSettings &m_settings;
    // Per source: how many folders below the card's base hold images.
    QList<int> m_imageFolders;
};
