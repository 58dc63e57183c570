#pragma once

#include <QString>

#include <optional>

// How a photo was taken: shutter speed, aperture, ISO, focal length and camera model, each
// with its display text. A value type; any thread.
struct Exposure
{
    std::optional<double> shutter;     // seconds
    std::optional<double> aperture;    // f-number
    std::optional<qint64> iso;
    std::optional<double> focalLength; // millimetres
    std::optional<QString> camera;     // model, trimmed; never empty when read from a file

    // Absent when the file can't be opened or carries no Exif directory (even when it
    // names a camera model). Never throws.
    static std::optional<Exposure> read(const QString &path);

    // Texts absent when their field is, or (except the ISO) when it is not above 0:
    // "1/250 s" or "0.3 s", "f/2.8", "ISO 400", "50 mm".
    std::optional<QString> shutterText() const;
    std::optional<QString> apertureText() const;
    std::optional<QString> isoText() const;
    std::optional<QString> focalText() const;
    // Every present text and the camera, joined by four spaces; empty when none is.
    QString text() const;

    friend bool operator==(const Exposure &, const Exposure &) = default;
};
