#pragma once

#include <memory>

class Library;

// The shown sheet's library.
class ShownLibrary
{
public:
    virtual ~ShownLibrary() = default;

    // None while no sheet is shown.
    virtual const std::shared_ptr<Library> &library() const = 0;
};
