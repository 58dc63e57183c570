// Photo Mechanic .PMX files: zip archives whose files may carry the customised metadata
// panels of the Info and the Template window.
#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/ZipArchive.h"
#include "Platform/Text/TextDecoding.h"

#include <algorithm>

namespace {

const QString infoElement = QStringLiteral("CustomizedIPTCInfoSettings");
const QString templateElement = QStringLiteral("CustomizedIPTCStationerySettings");

} // namespace

// Each of the two layouts comes from the first file, in name order, that yields it, and one file
// may supply both. Files that aren't UTF-8 or hold no usable element are passed over, so both
// layouts can come back empty without an error. A ZipArchive::Failure, from opening or from
// reading an entry, ends the import as a PMXError.
FieldLayout::PMXImport FieldLayout::readPMX(const QString &path)
{
    PMXImport result;
    QStringList skipped;
    try {
        ZipArchive archive(path);
        // In name order, as the files would lie unpacked; a later entry of the same name
        // would have replaced an earlier one.
        QList<ZipArchive::Entry> entries;
        for (const ZipArchive::Entry &entry : archive.entries()) {
            // Runs before the folder test, so a folder entry also removes an earlier file of its
            // name.
            entries.removeIf([&](const ZipArchive::Entry &earlier) { return earlier.name == entry.name; });
            if (!entry.isFolder)
                entries.append(entry);
        }
        std::stable_sort(entries.begin(), entries.end(), [](const ZipArchive::Entry &a, const ZipArchive::Entry &b) {
            return FileName::plainLess(a.name, b.name);
        });

        struct Wanted
        {
            // Both members refer to their originals, so assigning kind.layout below fills result
            // directly.
            const QString &element;
            std::optional<FieldLayout> &layout;
        };
        const Wanted wanted[] = {{infoElement, result.info}, {templateElement, result.templateLayout}};
        for (const ZipArchive::Entry &entry : entries) {
            if (result.info && result.templateLayout)
                break;
            const std::optional<QString> text = TextDecoding::utf8(archive.read(entry));
            if (!text)
                continue;
            for (const Wanted &kind : wanted) {
                // The first layout found stays; a later file can't replace it.
                if (kind.layout)
                    continue;
                const std::optional<QString> xml = list(kind.element, *text);
                if (!xml)
                    continue;
                // An element that fromPM can't turn into a layout leaves the slot empty, and a
                // later file may still fill it.
                if (std::optional<PMLayout> layout = fromPM(*xml)) {
                    kind.layout = layout->layout;
                    skipped += layout->skipped;
                }
            }
        }
    } catch (const ZipArchive::Failure &failure) {
        throw PMXError(failure.sentence());
    }

    std::sort(skipped.begin(), skipped.end(), FileName::plainLess);
    // std::unique drops only neighbouring repeats, hence the sort before it; a name skipped in
    // both layouts is listed once.
    skipped.erase(std::unique(skipped.begin(), skipped.end()), skipped.end());
    result.skipped = skipped;
    return result;
}
