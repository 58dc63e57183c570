/*
 * Holds the parts of the export engine that need no pixels: its failure messages, the file
 * extensions, the choice of IPTC values that travel, and the list of edits a signed export
 * declares. The metadata filter is the shared piece: the encoder writes what it keeps and the
 * declaration reports from the same result, so the two agree for the same values and settings. The
 * field lists are function-local statics, initialised once even when several threads export
 * together, and are only read afterwards.
 */
#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Support/FileName.h"

#include <QFileInfo>

namespace {

const QStringList &copyrightFields()
{
    static const QStringList fields{QStringLiteral("Copyright"), QStringLiteral("Copyright URL"),
                                    QStringLiteral("Rights Usage Terms")};
    return fields;
}

const QStringList &creatorAndContactFields()
{
    static const QStringList fields{
        QStringLiteral("Creator/Photographer"), QStringLiteral("Creator's Job Title"), QStringLiteral("Credit"),
        QStringLiteral("Source"),               QStringLiteral("Contact Info"),        QStringLiteral("Address"),
        QStringLiteral("City (Contact)"),       QStringLiteral("State (Contact)"),     QStringLiteral("Postal Code"),
        QStringLiteral("Country (Contact)"),    QStringLiteral("Emails"),              QStringLiteral("Phones"),
        QStringLiteral("Web URLs"),
    };
    return fields;
}

// Where the picture was taken, not where its maker lives: removing the location drops "City" but
// leaves "City (Contact)" to the metadata set.
const QStringList &locationFields()
{
    static const QStringList fields{QStringLiteral("Sublocation"), QStringLiteral("City"),
                                    QStringLiteral("State/Province"), QStringLiteral("Country"),
                                    QStringLiteral("ISO Country Code")};
    return fields;
}

// Spaces of every kind and tabs, not line breaks: what a watermark line would show.
bool isBlankLine(const QString &text)
{
    // A tab is a control character in Unicode, not a space separator, so it needs its own test. A
    // no-break space counts as blank, a line break doesn't, and an empty text is blank because the
    // loop finds nothing.
    for (const QChar c : text)
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space)
            return false;
    return true;
}

} // namespace

namespace Exporter {

// The base class is initialised first and reads the path before m_path takes it over by move, so
// the order matters. Each sentence starts with its own colon: "a.jpg" and ": couldn't read the
// picture" join without a space.
Failure::Failure(Kind kind, QString path, const QString &sentence)
    : Korvelo::Error(QFileInfo(path).fileName() + sentence)
    , m_kind(kind)
    , m_path(std::move(path))
{
}

Failure Failure::unreadable(const QString &path)
{
    return {Kind::Unreadable, path, QStringLiteral(": couldn't read the picture")};
}

Failure Failure::unwritable(const QString &path)
{
    // The file-system root has no file name; its path stands in.
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QString();
    // For "/" the constructor's prefix is empty and name supplies "/", giving "/: couldn't be
    // written". For an ordinary path name is empty, so the file's name appears once.
    return {Kind::Unwritable, path, name + QStringLiteral(": couldn't be written")};
}

Failure Failure::video(const QString &path)
{
    return {Kind::Video, path, QStringLiteral(": a video (Export makes pictures; copy it with Copy Photos instead)")};
}

Failure Failure::credentials(const QString &path, const QString &message)
{
    return {Kind::Credentials, path,
            QStringLiteral(": not saved, because Content Credentials couldn't be added (") + message + QLatin1Char(')')};
}

QString fileExtension(ExportSettings::Format format)
{
    switch (format) {
    case ExportSettings::Format::Jpeg: return QStringLiteral("jpg");
    case ExportSettings::Format::Tiff: return QStringLiteral("tif");
    case ExportSettings::Format::Heic: return QStringLiteral("heic");
    case ExportSettings::Format::WebP: return QStringLiteral("webp");
    }
    // Reached only by a value outside the enumerators. Having no default case lets the compiler
    // warn when a new format lacks its extension.
    return {};
}

IPTC::Values metadataKept(const IPTC::Values &iptc, const ExportSettings &settings)
{
    using Set = ExportSettings::MetadataSet;
    IPTC::Values kept;
    for (auto value = iptc.cbegin(); value != iptc.cend(); ++value) {
        const QString &field = value.key();
        const bool inSet = settings.metadata == Set::All || settings.metadata == Set::AllExceptCamera
            || copyrightFields().contains(field)
            || (settings.metadata == Set::CopyrightAndContact && creatorAndContactFields().contains(field));
        // Location removal overrides the set: with All and removeLocation, "Country" is dropped
        // and "Headline" stays.
        const bool dropped = settings.metadata == Set::None || (settings.removeLocation && locationFields().contains(field));
        if (inSet && !dropped)
            kept.insert(field, value.value());
    }
    return kept;
}

// Works from the settings and the photo's own data, without comparing pixels. The target matters
// only for its extension.
Provenance::Edits declaredEdits(const Photo &photo, const ExportSettings &settings, QSize encoded,
                                const IPTC::Values &iptc, const QString &target)
{
    // The same choice the renderer makes for its source, so the extension compared below belongs
    // to the file the pixels were meant to come from.
    const QString ingredient = settings.preferJPEGOfPair && photo.companionJPEG() ? *photo.companionJPEG() : photo.url();
    Provenance::Edits edits;
    edits.converted = photo.isRAW() || FileName::lowerExtension(ingredient) != FileName::lowerExtension(target)
        || settings.quality < 1;
    // Any sizing rule other than None is declared as a resize, even when its factor comes out as
    // 1.
    edits.resized = settings.scale(encoded) != 1 || settings.scaling != ExportSettings::Scaling::None;
    // The social frame cuts the picture to its shape, so it counts as a crop even when the photo
    // has none of its own.
    edits.cropped = (settings.applyCrop && photo.crop()) || settings.scaling == ExportSettings::Scaling::Social;
    // Only an orientation set on the photo counts; one found only in the file, which the renderer
    // also applies, isn't declared.
    edits.rotated = photo.orientation().has_value();
    edits.sharpened = settings.sharpening.has_value();
    edits.colorConverted = settings.colorSpace != ExportSettings::ColorSpace::Original;
    edits.watermarkText = settings.watermark && !isBlankLine(settings.watermark->text);
    edits.watermarkLogo = settings.watermark && settings.watermark->logoPath.has_value();
    // The manifest declares only what the file carries: the values the metadata set and
    // location removal kept, never those they left out.
    const IPTC::Values kept = metadataKept(iptc, settings);
    // True for any kept value, including those without a property in the list below, such as
    // "Source".
    edits.metadata = !kept.isEmpty();
    static const QList<std::pair<QString, QString>> declared{
        {QStringLiteral("Creator/Photographer"), QStringLiteral("dc:creator")},
        {QStringLiteral("Copyright"), QStringLiteral("dc:rights")},
        {QStringLiteral("Description/Caption"), QStringLiteral("dc:description")},
        {QStringLiteral("Headline"), QStringLiteral("photoshop:Headline")},
        {QStringLiteral("Credit"), QStringLiteral("photoshop:Credit")},
    };
    for (const auto &[field, property] : declared)
        if (const QString value = kept.value(field); !value.isEmpty())
            edits.fields.insert(property, value);
    return edits;
}

} // namespace Exporter
