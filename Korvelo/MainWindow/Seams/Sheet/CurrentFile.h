#pragma once

#include <QString>

#include <optional>

// The file of the photo the user is on.
class CurrentFile
{
public:
    virtual ~CurrentFile() = default;

    // None without a current photo.
    virtual std::optional<QString> currentURL() const = 0;
};
