#pragma once

#include <QString>

#include <functional>
#include <optional>

// One tile of the Home screen, known by its title.
struct HomeTile
{
    QString title;
    QString symbol; // a bar symbol name (BarSymbols)
    QString text;   // the description under the title
    std::function<void()> action;
    // Why the tile cannot open its window yet: it shows greyed with the reason.
    std::optional<QString> whyUnavailable = std::nullopt;
};
