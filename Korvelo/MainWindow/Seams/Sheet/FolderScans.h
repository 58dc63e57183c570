#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QStringList>

#include <optional>

// Reads the photos of folders and their subfolders, with a way for the user to cancel.
class FolderScans
{
public:
    virtual ~FolderScans() = default;

    // None when cancelled.
    virtual std::optional<QList<Photo>> scanWithCancel(const QStringList &folders) = 0;
};
