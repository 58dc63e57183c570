/*
 * Finds Content Credentials and XMP in files built of ISO boxes. Everything reads through a
 * Source, a size with a read function over a file or a buffer, so boxes can be examined in small
 * pieces. store() walks the top-level boxes, picks the credentials boxes by UUID, cuts the
 * manifest store out of them and merges an update store into the one it updates; xmpPacket() makes
 * a similar walk of its own. Nothing found gives empty bytes, while a damaged credentials box
 * throws.
 */
#include "KorveloCore/ContentCredentials/C2PA_Bmff.h"

#include <QFile>
#include <QFileInfo>

namespace C2PA::Bmff {

namespace {

constexpr qint64 versionAndFlags = 4;
constexpr qint64 merkleOffsetLength = 8;
// Four bytes of size, four of type and eight of 64-bit size where a box uses it.
constexpr qint64 longestHeader = 16;
// A purpose is a short word; a box claiming a longer one isn't ours.
constexpr qint64 longestPurpose = 64;
// Larger XMP boxes are no metadata, and reading them would take a video's worth of memory.
constexpr qint64 largestXmp = 16 * 1024 * 1024;

[[noreturn]] void damaged(const QString &what)
{
    throw DamagedBox(QStringLiteral("InvalidAsset: ") + what);
}

} // namespace

// The source keeps a pointer to the file, which must stay open and outlive it.
Source fileSource(QFile &file)
{
    QFile *opened = &file;
    return {file.size(), [opened](qint64 offset, qint64 length) {
                // Reads are cut at the end of the file: 16 bytes asked at offset 90 of 100 give
                // 10. Callers must therefore check the length they get.
                const qint64 room = std::max<qint64>(0, std::min(length, opened->size() - offset));
                if (offset < 0 || room == 0)
                    return QByteArray();
                QByteArray bytes;
                if (opened->seek(offset))
                    bytes = opened->read(room);
                // A read error must not look like the end of the file.
                if (opened->error() != QFileDevice::NoError)
                    throw Error(QStringLiteral("couldn't read ") + QFileInfo(opened->fileName()).fileName());
                return bytes;
            }};
}

// Keeps a view, not a copy, so the bytes must outlive the source.
Source bufferSource(QByteArrayView bytes)
{
    return {bytes.size(), [bytes](qint64 offset, qint64 length) {
                if (offset < 0 || offset >= bytes.size() || length <= 0)
                    return QByteArray();
                return bytes.sliced(offset, std::min(length, bytes.size() - offset)).toByteArray();
            }};
}

QByteArrayView provenanceUuid()
{
    return QByteArrayView("\xD8\xFE\xC3\xD6\x1B\x0E\x48\x3C\x92\x97\x58\x28\x87\x7E\xC4\x81", uuidLength);
}

QList<ProvenanceBox> provenanceBoxes(const Source &source, const QList<IsoBoxes::Box> &boxes)
{
    QList<ProvenanceBox> found;
    for (const IsoBoxes::Box &box : boxes) {
        // The smallest possible box has the UUID, version and flags, and the zero byte that ends
        // an empty purpose.
        if (box.type != "uuid" || box.payloadSize() < uuidLength + versionAndFlags + 1)
            continue;
        // Reads at most 84 bytes, however large the box is.
        const QByteArray head = source.read(box.payload(), std::min(box.payloadSize(), uuidLength + versionAndFlags + longestPurpose));
        if (!head.startsWith(provenanceUuid()))
            continue;
        // The search starts after the version and flags, whose bytes may be zero themselves. For
        // "manifest" the purpose fills bytes 20 to 27 of the payload, `end` is 28 and the data
        // starts at 29.
        const qsizetype end = head.indexOf('\0', uuidLength + versionAndFlags);
        if (end < 0)
            continue;
        const qint64 purposeStart = uuidLength + versionAndFlags;
        found.append({box, head.mid(purposeStart, end - purposeStart), box.payload() + end + 1});
    }
    return found;
}

namespace {

// The store a box holds after its purpose (and, but in an "update" box, the offset of the
// first "merkle" box), without the padding after it.
QByteArray storeIn(const Source &source, const ProvenanceBox &found)
{
    const qint64 start = found.data + (found.purpose == "update" ? 0 : merkleOffsetLength);
    const auto jumbf = IsoBoxes::headerAt(source.read(start, longestHeader), start, found.box.end() - start);
    if (!jumbf)
        damaged(QStringLiteral("the manifest store runs past its box"));
    // The size comes from the store's own header, which is what leaves the padding out.
    return source.read(start, jumbf->size);
}

// The first store with the update store's manifests after its own, as one store: the
// update manifests go with the manifests they update.
QByteArray joined(const QByteArray &first, const QByteArray &update)
{
    const auto outer = IsoBoxes::headerAt(first, 0, first.size());
    const auto updateOuter = IsoBoxes::headerAt(update, 0, update.size());
    // Given its offset within `update`, the description box ends at an offset in `update` too:
    // after an 8-byte outer header and a 30-byte description, the manifests start at 38.
    const auto description = updateOuter ? IsoBoxes::headerAt(update.mid(updateOuter->header), updateOuter->header, update.size() - updateOuter->header)
                                         : std::nullopt;
    if (!outer || !description)
        damaged(QStringLiteral("a manifest store can't be joined to the one it updates"));
    const QByteArray manifests = update.mid(description->end());
    // The outer header is written anew because the payload grows: 1000 bytes with 300 more need a
    // header for 1300. The description kept is the first store's, and the update's manifests must
    // come last, where the active one is looked for.
    return IsoBoxes::header("jumb", outer->payloadSize() + manifests.size()) + first.mid(outer->header) + manifests;
}

} // namespace

QByteArray store(const Source &source)
{
    const IsoBoxes::Walk top = IsoBoxes::walk(source.read, 0, source.size);
    QByteArray first;
    QByteArray update;
    for (const ProvenanceBox &found : provenanceBoxes(source, top.boxes)) {
        // The first box of each kind counts, and later ones are passed over; the two kinds may
        // come in either order.
        if (first.isEmpty() && (found.purpose == "manifest" || found.purpose == "original"))
            first = storeIn(source, found);
        else if (update.isEmpty() && found.purpose == "update")
            update = storeIn(source, found);
    }
    if (!top.intact) {
        // The box that lies about its length: is it one with credentials?
        const qint64 at = top.boxes.isEmpty() ? 0 : top.boxes.last().end();
        // The walk's list ends before the box it couldn't take, so that box starts at `at`. Its
        // type is at bytes 4 to 7 and its UUID from 8. Damage to another kind of box is let pass.
        const QByteArray head = source.read(at, 8 + uuidLength);
        if (head.size() == 8 + uuidLength && head.mid(4, 4) == "uuid" && head.mid(8) == provenanceUuid())
            damaged(QStringLiteral("the Content Credentials box runs past the end of the file"));
    }
    // With one of them empty, the sum is simply the other, or nothing at all.
    return first.isEmpty() || update.isEmpty() ? first + update : joined(first, update);
}

namespace {

QByteArrayView xmpUuid()
{
    return QByteArrayView("\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC", uuidLength);
}

// The boxes inside a container box.
QList<IsoBoxes::Box> inside(const Source &source, const IsoBoxes::Box *box)
{
    return box ? IsoBoxes::walk(source.read, box->payload(), box->end()).boxes : QList<IsoBoxes::Box>();
}

// Follows moov, udta, XMP_. A missing step gives an empty list, so the next find has nothing to
// return. The lists stay in named variables because find's pointers lead into them.
QByteArray movieXmp(const Source &source, const QList<IsoBoxes::Box> &top)
{
    const QList<IsoBoxes::Box> movie = inside(source, IsoBoxes::find(top, "moov"));
    const QList<IsoBoxes::Box> userData = inside(source, IsoBoxes::find(movie, "udta"));
    const IsoBoxes::Box *xmp = IsoBoxes::find(userData, "XMP_");
    return xmp && xmp->payloadSize() <= largestXmp ? source.read(xmp->payload(), xmp->payloadSize()) : QByteArray();
}

} // namespace

// A top-level XMP box wins over the one inside the movie box. Whether the walk was intact isn't
// asked, so XMP ahead of a damaged box is still found.
QByteArray xmpPacket(const Source &source)
{
    const QList<IsoBoxes::Box> top = IsoBoxes::walk(source.read, 0, source.size).boxes;
    for (const IsoBoxes::Box &box : top) {
        if (box.type == "uuid" && box.payloadSize() <= largestXmp && source.read(box.payload(), uuidLength) == xmpUuid())
            return source.read(box.payload() + uuidLength, box.payloadSize() - uuidLength);
    }
    return movieXmp(source, top);
}

} // namespace C2PA::Bmff
