/*
 * Picks the maker's reader for a recording and runs it. The first file's extension selects the
 * reader from a table, readerFor cuts the file list to what that reader takes, and rig switches on
 * the choice. A new reader therefore needs both a table entry and a case in rig.
 */
#include "KorveloCore/Media360/PanoRig.h"

#include "KorveloCore/Media360/DJI360.h"
#include "KorveloCore/Media360/GoPro360.h"
#include "KorveloCore/Media360/Insta360.h"
#include "KorveloCore/Media360/Theta360.h"
#include "KorveloCore/Support/FileName.h"

#include <QHash>

namespace {

const QHash<QString, PanoRig::Reader> &readersByExtension()
{
    using Reader = PanoRig::Reader;
    // For mp4 and mov the entry is only a candidate: Theta360::rig still looks inside the file and
    // may decline.
    static const QHash<QString, Reader> table = {
        {QStringLiteral("insv"), Reader::insta360}, {QStringLiteral("lrv"), Reader::insta360},
        {QStringLiteral("osv"), Reader::dji},       {QStringLiteral("360"), Reader::gopro},
        {QStringLiteral("mp4"), Reader::theta},     {QStringLiteral("mov"), Reader::theta},
    };
    return table;
}

} // namespace

PanoRig::ReaderChoice PanoRig::readerFor(const QStringList &files)
{
    // The empty test must come first, since first() needs an element.
    const Reader reader = files.isEmpty() ? Reader::none : readersByExtension().value(FileName::lowerExtension(files.first()), Reader::none);
    if (reader == Reader::none)
        return {};
    // Only Insta360 splits one recording over several files; the others hold it in one.
    return {reader, reader == Reader::insta360 ? files : QStringList{files.first()}};
}

std::optional<PanoRig> PanoRig::rig(const QStringList &files)
{
    const ReaderChoice choice = readerFor(files);
    switch (choice.reader) {
    case Reader::insta360:
        return Insta360::rig(choice.files);
    case Reader::dji:
        return DJI360::rig(choice.files.first());
    case Reader::gopro:
        return GoPro360::rig(choice.files.first());
    case Reader::theta:
        return Theta360::rig(choice.files.first());
    case Reader::none:
        break;
    }
    return std::nullopt;
}
