#pragma once

#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The names an ingest gives what it finds on a card: a camera's owner and its folder, the
// next batch number in a folder, the number in a card folder's name, and the key each
// file's camera clock is known by.
namespace IngestNames {

// The owner the camera's serial number is registered to, else a name made from its serial
// or its model ("Other cameras" without a serial).
QString owner(const SourceFile &file);
// "EOS R5 (4021)": the camera's folder in a dated layout.
QString cameraFolder(const SourceFile &file);
// "Anna Camera A (R5 4021)": the camera's folder under its owner in a wedding project.
QString cameraFolder(const SourceFile &file, const QString &owner, const std::optional<QString> &label);
// One more than the largest leading number among the names in `folder`/`key`.
int nextBatch(const QString &folder, const QString &key);
// The number of "<word> 3" or "<word> 3 - note"; none for any other name.
std::optional<int> cardNumber(const QString &name, const QString &word);
// Each file's clock key: its serial, else the card's most common serial, else its model.
QStringList clockKeys(const QList<SourceFile> &files);

} // namespace IngestNames
