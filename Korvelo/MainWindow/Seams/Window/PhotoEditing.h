#pragma once

#include <QString>

#include <optional>

// Opens the photos acted on in an editor.
class PhotoEditing
{
public:
    virtual ~PhotoEditing() = default;

    // In `app` (none: the preferred editor); `single` opens the loupe's photo alone.
    virtual void editPhotos(const std::optional<QString> &app, bool single) = 0;
};
