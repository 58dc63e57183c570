#pragma once

#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QString>

#include <optional>

// One file of a plan with where it goes. A plain value.
struct PlannedCopy
{
    SourceFile source;
    // The target path relative to the destination folder: folder levels joined by "/",
    // then the new file name with the source's extension. The same relative path serves
    // the primary and the backup destination.
    QString name;
    // The file sequence text the name used; none without a sequence number and for
    // videos planned into a roll folder.
    std::optional<QString> seqn;
};
