#pragma once

#include <QList>
#include <QString>

#include <optional>

// The facts an ingest window shows for one card or folder: its cameras, the copies of it
// recorded in the ingest ledger that have gone missing, and the project they were worked
// out for. A plain value, made on a worker and stored on the main thread.
struct CardInfo
{
    struct Camera
    {
        QString model;
        QString serial;
        bool operator==(const Camera &) const = default;
    };
    // Cameras with a serial key, the one with the most files first.
    QList<Camera> cameras;
    int missing = 0;
    std::optional<QString> project;

    bool operator==(const CardInfo &) const = default;
};
