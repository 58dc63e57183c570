#pragma once

#include <QString>

class IngestModel;

// The line in the middle of the folder ingest window's bottom bar: while copying, the time
// left; after it, the clips it left on cards for the video ingest; otherwise what Ingest
// would copy and where ("1,234 new photos · 45.6 GB → Work SSD and Backup"), or what is
// missing before it can ("Insert a card", "Nothing new to copy").
namespace PMSummary {

QString text(const IngestModel &model);

} // namespace PMSummary
