#pragma once

#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "tests/support/QStringPrinting.h"

#include <ostream>

// Readable failure messages for the files a plan leaves on a card.
inline void PrintTo(const SourcePlan::Left &left, std::ostream *out)
{
    *out << "{" << qPrintable(left.url) << " (" << qPrintable(left.why) << ")}";
}
