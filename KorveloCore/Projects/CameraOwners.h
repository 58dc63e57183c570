#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Who owns each camera at a shoot with several photographers, which of the owner's bodies
// it is ("Camera A") and its model, keyed by the camera's serial number. Kept in the
// user's settings so the names outlive projects: ingest names camera folders from them and
// the camera rows show and edit them. An empty serial is never stored.
//
// Threads: main thread (each change reads, changes and writes back a whole dictionary).
namespace CameraOwners {

// Posted by set() and setLabel(), with no sender and no details.
inline const QString changed = QStringLiteral("KorveloCameraOwnersChanged");
inline const QString ownersKey = QStringLiteral("cameraOwners");
inline const QString labelsKey = QStringLiteral("cameraLabels");
inline const QString modelsKey = QStringLiteral("cameraModels");

// "A" to "Z": the letters of "Camera A" to "Camera Z".
const QStringList &letters();

// The owner's name; nullopt for an empty serial or a camera nobody owns.
std::optional<QString> name(const QString &serial);

// The name the most cameras are given to, the first in order on a tie; nullopt while
// nobody owns a camera.
std::optional<QString> mostCommonOwner();

// The stored label; for an owned camera without one, the letter it gets among its owner's
// unlabelled cameras in serial order, stored from then on; "Camera A" when nobody owns it.
QString label(const QString &serial);

// Gives the camera an owner (trimmed; blanks only clears the owner and the label). A new
// owner's other cameras keep the labels they showed, and this one takes the owner's first
// free letter.
void set(const QString &serial, const QString &owner);

// Stores the label exactly as given; nullopt removes it.
void setLabel(const QString &serial, const std::optional<QString> &label);

// Remembers the model a camera's files name; writes only when it changed.
void noteModel(const QString &serial, const QString &model);

// The model without its maker's word and blanks, for folder names ("Canon EOS R5" → "R5",
// "NIKON Z 6_2" → "Z6II"); the model itself when nothing would be left.
QString shortModel(const QString &model);

} // namespace CameraOwners
