#pragma once

#include <optional>

// The reference pane's picture: which photo it shows, the full image held for zooming it,
// and showing the reference photo again.
class ReferencePicture
{
public:
    virtual ~ReferencePicture() = default;

    // By index into the shown sheet's photos; none until chosen, or once its file left the
    // sheet.
    virtual std::optional<int> referencePhoto() = 0;
    virtual void forgetHeldFull() = 0;
    // Only with a two-pane layout.
    virtual void refreshReference() = 0;
};
