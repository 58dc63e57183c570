#pragma once

#include <QString>

#include <optional>

class QAction;
class QWidget;

// Controls whose work is not in this version yet. Nothing a user can press may do nothing:
// until its answer lands, a control is greyed and says why in its tool tip and status text
// (where it cannot be greyed, pressing it shows the reason). The reasons below, one per
// piece of work still to come, are the texts those controls show; the work that lands
// takes its reason out.
//
// Main thread only.
namespace Unavailable {

// Greys `item` with `why` as its tool tip, status text and, in a menu, accessible
// description; with none, enables it again with its own text as the tool tip and no
// description.
void mark(QAction &item, const std::optional<QString> &why);
// Greys `control` with `why` as its tool tip, status text and accessible description; with
// none, enables it again with the tool tip, status text and description it had before
// (GreyedReason::enable()).
void mark(QWidget &control, const std::optional<QString> &why);

inline const QString cameraClock =
    QStringLiteral("Camera clocks come with the Camera Clock window, not in this version yet.");
inline const QString videoIngest = QStringLiteral("Video ingest comes with its own window, not in this version yet.");
inline const QString upload =
    QStringLiteral("Uploads come with the upload window and connections, not in this version yet.");
inline const QString spaceSaver = QStringLiteral("Space Saver comes with its own window, not in this version yet.");
inline const QString weddingProjects =
    QStringLiteral("Wedding projects come with the wedding project window, not in this version yet.");
inline const QString people = QStringLiteral("People come with face recognition, not in this version yet.");
inline const QString wordsInPhotos =
    QStringLiteral("Words in photos come with text recognition, not in this version yet.");

} // namespace Unavailable
