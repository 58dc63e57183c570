#pragma once

namespace FO {

// The imaginary photo the organiser follows down a pathway.
struct Sample
{
    bool second = false; // takes every step's second example
    bool locked = false;
    int stars = 0;
    bool jpeg = false;

    bool operator==(const Sample &) const = default;
};

} // namespace FO
