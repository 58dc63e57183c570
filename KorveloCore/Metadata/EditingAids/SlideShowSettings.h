#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Defaults;

// How the chosen photos play full screen. Kept as JSON data under "slideShow"; the show's
// sheet and the settings import share this one reading of it.
struct SlideShowSettings
{
    static constexpr double minSeconds = 1;
    static constexpr double maxSeconds = 20;

    double seconds = 4;
    bool waitForSpace = false;
    bool loop = true;
    bool shuffle = false;
    bool fade = true;
    bool applyCrop = true;
    QString text;

    bool operator==(const SlideShowSettings &) const = default;

    // The record in `json` when it holds all seven keys with their types; none otherwise.
    // Seconds come back within the sheet's 1 to 20, so a hand-edited value can neither
    // flash the slides by nor stall the show.
    static std::optional<SlideShowSettings> decode(const QByteArray &json);
    QByteArray encode() const;

    // The stored record, or all defaults when none can be read.
    static SlideShowSettings saved(const Defaults &settings);
    void save(Defaults &settings) const;
};
