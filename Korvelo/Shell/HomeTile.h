#pragma once

#include <QString>

#include <functional>

// One tile of the Home screen, known by its title.
struct HomeTile
{
    QString title;
    QString symbol; // a bar symbol name (BarSymbols)
    QString text;   // the description under the title
    std::function<void()> action;
};
