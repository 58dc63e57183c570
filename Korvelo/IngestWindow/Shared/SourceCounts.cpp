/*
 * Sorts a source's files into sidecars and counted files in a single pass, then words the totals
 * as one line.
 */
#include "Korvelo/IngestWindow/Shared/SourceCounts.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/IngestModel.h"

namespace {

QString groupedCount(int count, const QString &word)
{
    // Only a count of 1 goes without the s: "1 sidecar", but "2 sidecars".
    return GroupedNumber::text(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

SourceCounts SourceCounts::of(const QList<SourceFile> &files)
{
    SourceCounts counts;
    for (const SourceFile &file : files) {
        if (isSidecar(file.url))
            ++counts.sidecars;
        else
            counts.count.add(file.url);
        // Sidecars add their bytes too, so the size covers the whole list and not the photos and
        // videos alone.
        counts.bytes += file.size;
    }
    return counts;
}

bool SourceCounts::isSidecar(const QString &path)
{
    return path.endsWith(QStringLiteral(".xmp"), Qt::CaseInsensitive);
}

QString SourceCounts::text() const
{
    QString line = count.text();
    if (sidecars > 0)
        line += QStringLiteral(" + ") + groupedCount(sidecars, QStringLiteral("sidecar"));
    return line + QStringLiteral(" \u00B7 ") + SizeText::bytes(bytes);
}
