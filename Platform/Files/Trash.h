#pragma once

#include "Platform/Errors/Error.h"

#include <QString>

// The desktop's Trash (the freedesktop.org trash: the home trash, or the trash folder at
// the top of another volume), where what the user gives up can be taken back out.
namespace Trash {

class Failure : public Korvelo::Error
{
public:
    Failure(const QString &path, const QString &reason, bool noTrash);

    const QString &path() const noexcept { return m_path; }
    // The volume has no usable Trash (none at its top and none can be made there, as on
    // a read-only card); the caller may offer to delete instead.
    bool isNoTrash() const noexcept { return m_noTrash; }

private:
    QString m_path;
    bool m_noTrash;
};

// Moves the file or folder to the Trash of its volume and gives where it now lies.
// Throws Failure naming the item; on failure the item is where it was.
QString moveToTrash(const QString &path);

// Deletes for good an item that moveToTrash() moved, with its Trash record: room freed on
// a full drive, and nothing else of that name touched. Returns 0 or the errno value.
int erase(const QString &trashedPath) noexcept;

// Puts an item that moveToTrash() moved back under its old path (never over a file that
// took the name meanwhile) and drops its Trash record. Returns 0 or the errno value.
int restore(const QString &trashedPath, const QString &originalPath) noexcept;

} // namespace Trash
