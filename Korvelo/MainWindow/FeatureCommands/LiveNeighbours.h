#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"

#include <QObject>
#include <QPointer>

// A command's neighbours as work that comes back later holds them: they are reached only
// while the main window lives, and the window lives as long as they do.
//
// Thread: copied anywhere; tested and reached on the main thread only.
class LiveNeighbours
{
public:
    explicit LiveNeighbours(const CommandNeighbours &neighbours);

    // Whether the window still lives.
    explicit operator bool() const { return !m_window.isNull(); }
    const CommandNeighbours *operator->() const { return &m_neighbours; }
    const CommandNeighbours &operator*() const { return m_neighbours; }

private:
    CommandNeighbours m_neighbours;
    QPointer<QObject> m_window;
};
