#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What a file's first bytes say it is, held against what its extension
// promises. The metadata library picks its parser from the content alone, and
// its video parsers are unsafe on damaged files: a clip renamed to a photo's
// extension must never reach them, so every reader asks here first and treats a
// file that fails as no photo at all.
namespace PhotoSignature {

// The still-picture containers the readers understand, by their leading bytes.
enum class Kind { Jpeg, Tiff, Heif, Cr3, Png, WebP, Psd, Crw, Raf, Mrw, X3f, Jxl, PhaseOne };

// The kind the bytes begin with; absent for anything else (videos among them).
// Reads at most the first 16 bytes.
std::optional<Kind> detected(QByteArrayView head);

// Whether content of `kind` is what a file with this lower-cased extension
// should hold. An image extension admits its own kind only, a RAW extension any
// RAW container or JPEG, a video's none, and an extension of no known kind any
// still picture.
bool fits(const QString &lowerExtension, Kind kind);

// The kind of picture the file at `path` begins with, when it is the kind its extension
// names; absent otherwise, and when it cannot be read.
std::optional<Kind> fittingKind(const QString &path);
// The same for a file whose first bytes were read already.
std::optional<Kind> fittingKind(const QString &path, QByteArrayView head);

} // namespace PhotoSignature
