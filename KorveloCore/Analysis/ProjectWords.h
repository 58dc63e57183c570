#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The words found in a project's photos, as its faces file keeps them, for finds that look
// in "Words in Photos". A find asks photo by photo, so the file is read once and kept
// until its size or date changes.
namespace ProjectWords {

// The text lines stored for the photo; none when the photo has no record or its text was
// not read. Any thread.
std::optional<QStringList> read(const QString &projectFolder, const QString &photo);

} // namespace ProjectWords
