#include "KorveloCore/Metadata/IPTC.h"

#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"
#include "KorveloCore/Metadata/Embedded/ExifTexts.h"
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/Metadata/Embedded/LegacyIptc.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"
#include "KorveloCore/FileFormats/IptcTrailers.h"
#include "KorveloCore/FileFormats/TiffStructure.h"
#include "KorveloCore/FileFormats/MetadataBytes.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "KorveloCore/Support/Leftovers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace IPTC {

namespace {

const QString dateCreated = QStringLiteral("Date Created");

// The values of the legacy IIM block that the packet lacks, added to it in the XMP
// properties that the metadata working group maps them to.
QString withLegacyIptc(const QString &packet, const Items &legacy)
{
    Changes missing;
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it) {
        const auto row = field(it.key());
        // A field cleared in the XMP, held there empty, must not come back from the block.
        if (!row || XMP::holds(row->property(), packet))
            continue;
        missing.insert(it.key(), row->isList() ? Value::fromItems(it.value()) : Value(it.value().first()));
    }
    if (missing.isEmpty())
        return packet;
    // A packet without a description would take none of them.
    return patch(XMP::withDescription(packet).value_or(packet), missing, true);
}

struct Packet
{
    QString text;
    bool existed = false;
};

Packet filled(const Packet &packet, const Items &legacy)
{
    const QString text = withLegacyIptc(packet.text, legacy);
    return {text, packet.existed || text != packet.text};
}

// The packet as embeddedXMP() reads it, the legacy IIM values (those of a JPEG's trailer
// block, `trailerBlock`, among them) filled in when `withLegacy` says so. Throws notXMP
// when the stored packet is not well-formed UTF-8 XMP: starting over from an empty packet
// would drop it.
Packet packetOf(const QString &path, EmbeddedXMP::Container container, QByteArrayView file, bool withLegacy,
                const std::optional<QByteArrayView> &trailerBlock)
{
    Packet packet{XMP::emptyPacket(), false};
    if (const auto stored = EmbeddedXMP::packet(container, file)) {
        if (stored->size() > SidecarFile::largest)
            throw XMP::WriteError::tooLarge(path);
        const auto text = XMP::decode(*stored);
        if (!text || !XMP::isWellFormed(*text))
            throw XMP::WriteError::notXMP(path);
        packet = {*text, true};
    }
    return withLegacy ? filled(packet, LegacyIptc::read(container, file, trailerBlock)) : packet;
}

// A Photoshop document's packet as embeddedXMP() reads it, the legacy IIM values among
// the image resources of `section` filled in when it is given.
Packet photoshopPacket(const QString &path, const std::optional<QByteArray> &section)
{
    const auto stored = PSD::xmp(path);
    const Packet packet{stored.value_or(XMP::emptyPacket()), stored.has_value()};
    const auto resources = section ? PhotoshopResources::resources(*section) : std::nullopt;
    return resources ? filled(packet, LegacyIptc::read(*resources)) : packet;
}

using Transform = std::function<QString(const QString &)>;

// The packet to write: the transformation of `text` in its plain form, given a description
// first so that its properties can land; none when the transformation changes nothing of
// a stored packet. Throws notXMP for a packet with no place for properties at all,
// unsafeLayout for one whose edit readers would not see.
std::optional<QString> edited(const QString &path, const QString &text, bool stored, const Transform &transform)
{
    const auto plain = XMP::plainForm(text);
    if (!plain || !XMP::isEditable(*plain))
        throw XMP::WriteError::unsafeLayout(path);
    const auto base = XMP::withDescription(*plain);
    if (!base)
        throw XMP::WriteError::notXMP(path);
    const QString result = transform(*base);
    if (stored && (result == *base || result == text))
        return std::nullopt;
    return result;
}

// A Photoshop document's image resources with the IPTC edit in its legacy block and Exif
// texts; none when nothing there changes or the resources can't be read (their values
// stay then, as in other files).
std::optional<QByteArray> photoshopSection(const QByteArray &section, const Changes &iptc)
{
    const auto resources = PhotoshopResources::resources(section);
    if (!resources)
        return std::nullopt;
    QList<PhotoshopResources::Resource> edited = LegacyIptc::withChanges(*resources, iptc).value_or(*resources);
    for (PhotoshopResources::Resource &resource : edited) {
        if (resource.id != PhotoshopResources::exifId)
            continue;
        if (const auto texts = ExifTexts::withTexts(resource.data, iptc))
            resource.data = *texts;
    }
    return edited == *resources ? std::nullopt : std::optional<QByteArray>(PhotoshopResources::serialized(edited));
}

void rewritePhotoshop(const QString &path, const std::optional<QString> &backupRoot, const Transform &transform,
                      const Changes &iptc)
{
    // Only an edit of IPTC values reads the other resources; any other edit leaves them.
    const auto section = iptc.isEmpty() ? std::nullopt : PSD::resourceSection(path);
    const Packet old = photoshopPacket(path, section);
    const auto packet = edited(path, old.text, old.existed, transform);
    const auto newSection = section ? photoshopSection(*section, iptc) : std::nullopt;
    if (!packet && !newSection)
        return;
    const QString text = packet.value_or(old.text);
    if (!XMP::isWellFormed(text))
        throw XMP::WriteError::wouldBreakFile(path);
    PhotoRewrite::ensureWritable(path);
    // Read only for a first copy: documents run to gigabytes.
    if (backupRoot && !QFileInfo::exists(XMP::backupPath(path, *backupRoot)))
        XMP::backupOnce(path, PhotoRewrite::readAll(path), *backupRoot);
    PSD::setXMP(path, text, newSection);
}

// What the metadata working group's rules keep in step with the XMP: a JPEG's IIM block
// and Exif texts in their segments (and the IIM block of its AFCP or FotoStation trailer, which other
// readers show beside them), a TIFF's in IFD0 tags, a HEIF's Exif texts in its Exif item.
// One that can't be rewritten keeps its old values; the XMP, which this program reads
// first, still takes the edit.
struct Legacy
{
    EmbeddedXMP::Alongside changed;
    QByteArray staged; // a TIFF with its tags set, a HEIF with its Exif item: the base of the packet's edit

    bool isEmpty() const
    {
        return changed.jpegSegments.isEmpty() && !changed.trailerIptc && changed.tiffTags.isEmpty() && !changed.heifExif;
    }
};

Legacy alongside(EmbeddedXMP::Container container, const QByteArray &file, const Changes &iptc)
{
    Legacy made{{}, file};
    if (iptc.isEmpty())
        return made;
    switch (container) {
    case EmbeddedXMP::Container::Jpeg:
        made.changed.jpegSegments = LegacyIptc::jpegSegments(file, iptc).value_or(JpegXMP::Replacements());
        made.changed.jpegSegments.insert(ExifTexts::jpegSegments(file, iptc).value_or(JpegXMP::Replacements()));
        made.changed.trailerIptc = LegacyIptc::trailerBlock(file, iptc);
        break;
    case EmbeddedXMP::Container::Tiff: {
        const auto tiff = TiffStructure::at(file, 0, file.size());
        const QList<TiffEdit::TagValue> tags =
            LegacyIptc::tiffTags(file, iptc).value_or(QList<TiffEdit::TagValue>()) + (tiff ? ExifTexts::tiffTags(*tiff, iptc) : QList<TiffEdit::TagValue>());
        const auto staged = tags.isEmpty() ? std::nullopt : TiffEdit::withValues(file, tags);
        if (staged) {
            for (const TiffEdit::TagValue &value : tags)
                made.changed.tiffTags.append(value.tag);
            made.staged = *staged;
        }
        break;
    }
    case EmbeddedXMP::Container::Heif: {
        const auto item = HeifItems::data(file, HeifItems::Kind::Exif);
        const auto texts = item ? ExifTexts::withTextsInHeifItem(*item, iptc) : std::nullopt;
        const auto edits = texts ? HeifItems::withData(file, HeifItems::Kind::Exif, *texts) : std::nullopt;
        if (edits) {
            made.changed.heifExif = *texts;
            made.staged = edits->applied(file);
        }
        break;
    }
    }
    return made;
}

// Rewrites the file's packet with `transform`. An edit of IPTC values (`iptc` not empty)
// starts from the packet with the legacy IIM values filled in, so a value cleared there
// stays cleared, and the IIM block and Exif texts of a JPEG, TIFF or Photoshop document
// and a HEIF's Exif texts take the new values too; any other edit starts from the stored
// packet alone and copies nothing from the block.
void rewrite(const QString &path, const std::optional<QString> &backupRoot, bool metadata, const Transform &transform,
             const Changes &iptc)
{
    std::scoped_lock lock(XMP::fileLock());
    if (!(metadata && XMP::captionSignedOriginals()) && Provenance::hasCredentials(path))
        throw XMP::WriteError::signedFile(path);
    if (PSD::isPSD(path)) {
        rewritePhotoshop(path, backupRoot, transform, iptc);
        return;
    }
    const PhotoRewrite::Original original = PhotoRewrite::openPhoto(path);
    const QByteArray &file = original.bytes;
    const auto container = EmbeddedXMP::container(file);
    if (!container)
        throw XMP::WriteError::wouldBreakFile(path);
    const Packet old = packetOf(path, *container, file, !iptc.isEmpty(), IptcTrailers::block(file));
    const auto changed = edited(path, old.text, old.existed, transform);
    Legacy legacy = alongside(*container, file, iptc);
    if (!changed && legacy.isEmpty())
        return;
    const QString packet = changed.value_or(old.text);
    if (!XMP::isWellFormed(packet))
        throw XMP::WriteError::wouldBreakFile(path);
    auto edit = EmbeddedXMP::withPacket(*container, legacy.staged, packet, legacy.changed.jpegSegments);
    if (!edit)
        throw XMP::WriteError::wouldBreakFile(path);
    if (legacy.changed.trailerIptc
        && !IptcTrailers::withBlock(legacy.staged, *legacy.changed.trailerIptc, edit->edits))
        legacy.changed.trailerIptc.reset();
    const auto faithful = [&](const QString &, QByteArrayView written) {
        return EmbeddedXMP::isFaithful(*container, file, written, edit->readBack, legacy.changed);
    };
    // The rewrite refuses a locked photo before anything is written, its first version
    // among the rest.
    if (backupRoot)
        PhotoRewrite::replace(path, Leftovers::metadataRewrite, legacy.staged, edit->edits, faithful, {*backupRoot, &original});
    else
        PhotoRewrite::replace(path, Leftovers::metadataRewrite, legacy.staged, edit->edits, faithful);
}

} // namespace

bool embedsMetadata(const QString &path)
{
    static const QSet<QString> extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
                                          QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("hif"),
                                          QStringLiteral("psd"), QStringLiteral("psb")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

std::optional<QString> embeddedXMP(const QString &path)
{
    if (PSD::isPSD(path)) {
        const Packet packet = photoshopPacket(path, PSD::resourceSection(path));
        return packet.existed ? std::optional<QString>(packet.text) : std::nullopt;
    }
    const auto read = MetadataBytes::readWithEnd(path);
    const auto container = read ? EmbeddedXMP::container(read->bytes) : std::nullopt;
    if (!container)
        return std::nullopt;
    try {
        const auto trailerBlock = IptcTrailers::block(read->end, read->endOffset);
        const Packet packet = packetOf(path, *container, read->bytes, true, trailerBlock);
        return packet.existed ? std::optional<QString>(packet.text) : std::nullopt;
    } catch (const XMP::WriteError &) {
        return std::nullopt; // a packet that doesn't parse reads as none
    }
}

Values readEmbedded(const QString &path)
{
    const auto packet = embeddedXMP(path);
    return packet ? read(*packet) : Values();
}

std::optional<QString> packet(const Photo &photo)
{
    if (embedsMetadata(photo.url()))
        return embeddedXMP(photo.url());
    return XMP::sidecarText(photo.sidecar(), photo.url());
}

Values read(const Photo &photo)
{
    const auto text = packet(photo);
    return text ? read(*text) : Values();
}

void write(const Changes &values, const Photo &photo, const std::optional<QString> &backupRoot)
{
    std::scoped_lock lock(XMP::fileLock());
    if (embedsMetadata(photo.url())) {
        writeEmbedded(values, photo.url(), backupRoot);
        return;
    }
    XMP::rewriteSidecar(photo.sidecar(), backupRoot, [&](const std::optional<QString> &old) {
        return patch(old ? *old : XMP::newSidecar(photo.url()), values, false);
    });
    if (photo.companionJPEG())
        writeEmbedded(values, *photo.companionJPEG(), backupRoot);
}

void writeEmbedded(const Changes &values, const QString &path, const std::optional<QString> &backupRoot)
{
    Changes embedded = values;
    embedded.remove(dateCreated);
    rewrite(path, backupRoot, true, [&](const QString &text) { return patch(text, embedded, true); }, embedded);
}

void rewriteEmbedded(const QString &path, const std::optional<QString> &backupRoot, bool metadata,
                     const std::function<QString(const QString &)> &transform)
{
    rewrite(path, backupRoot, metadata, transform, {});
}

} // namespace IPTC
