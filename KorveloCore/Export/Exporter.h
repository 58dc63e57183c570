#pragma once

#include "KorveloCore/ContentCredentials/ProvenanceSigning.h"
#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class Photo;

// The one engine behind every picture that leaves the program (exports, shares, e-mails,
// uploads, prints, galleries): render turns a photo into the finished picture, encode
// makes the file's bytes with only the metadata the settings keep, write puts them on
// disk without ever replacing a file. No state; any thread, several at once.
namespace Exporter {

// The engine's failure; the sentence begins with the file's name.
class Failure : public Korvelo::Error
{
public:
    enum class Kind { Unreadable, Unwritable, Video, Credentials };

    static Failure unreadable(const QString &path);
    static Failure unwritable(const QString &path);
    static Failure video(const QString &path);
    static Failure credentials(const QString &path, const QString &message);

    Kind kind() const noexcept { return m_kind; }
    const QString &path() const noexcept { return m_path; }

private:
    Failure(Kind kind, QString path, const QString &sentence);
    Kind m_kind;
    QString m_path;
};

// ---- Rendering (Exporter_Render.cpp, Exporter_Stamp.cpp) --------------------------------

// The photo rendered for output: its source pixels (the pair's JPEG, the RAW's embedded
// preview or a rendering of the RAW), upright, cropped or cut to the social frame at
// `placement`, sized, sharpened, in the output colour space (set on the image) and
// watermarked with `watermarkText` (the watermark's own text when absent). 32-bit RGB.
// Throws Failure: video, unreadable, or unwritable when the output would exceed the
// pixels one picture may hold.
QImage render(const Photo &photo, const ExportSettings &settings, const std::optional<QString> &watermarkText,
              const FramePlacement &placement = FramePlacement::centre());

// The picture with the watermark's logo and `text` drawn on it; the picture itself when
// nothing can be drawn. Never fails.
QImage stamp(const QImage &picture, const Watermark &watermark, const QString &text);

// ---- Encoding and writing (Exporter_Encode.cpp, Exporter_Write.cpp) -----------------------

// "jpg", "tif", "heic", "webp".
QString fileExtension(ExportSettings::Format format);

// The IPTC values the metadata set and location removal let travel.
IPTC::Values metadataKept(const IPTC::Values &iptc, const ExportSettings &settings);

// The file's bytes: the settings' format and quality, kept under the size limit (not for
// TIFF), with the source's camera data and the IPTC values that the metadata set keeps,
// the resolution, orientation 1 and the picture's colour profile (not for WebP).
// Throws Failure::unwritable naming the photo when an encoder fails.
QByteArray encode(const QImage &picture, const Photo &photo, const ExportSettings &settings, const IPTC::Values &iptc);

// The edits a signed export declares: what was done to the photo's pixels and which of
// the creator, rights, caption, headline and credit values it carries.
Provenance::Edits declaredEdits(const Photo &photo, const ExportSettings &settings, QSize encoded,
                                const IPTC::Values &iptc, const QString &target);

// Whether the files of an export with these settings are signed: Content Credentials
// asked for and this computer able to sign.
bool asksToSign(const ExportSettings &settings);

// Encodes and writes a new file at `target`, never over an existing one and never half
// written under its name; signed first when the settings ask. Throws AtomicFile::Failure
// when the file system refuses (EEXIST for a taken name), Failure::unwritable naming the
// target when encoding fails, and Failure::credentials, with nothing written, when the
// file could not be signed.
void write(const QImage &picture, const QString &target, const Photo &photo, const ExportSettings &settings,
           const IPTC::Values &iptc);

} // namespace Exporter
