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
    // Whether `sheet` is the shown sheet's library; late answers for another are dropped.
    bool isCurrent(const std::weak_ptr<Library> &sheet) const
    {
        const std::shared_ptr<Library> locked = sheet.lock();
        return locked && locked == library();
    }
};
