// The folder-ingest settings kept as one snapshot, and the remembered readings that go
// with them: the last copy speed and whether the backup drive is plugged in.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Support/PropertyList.h"
#include "Platform/Defaults.h"
#include "Platform/Volumes.h"



double IngestModel::speed()
{
    return Defaults::standard().doubleValue(speedKey).value_or(120.0);
}

