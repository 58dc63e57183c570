/*
 * Pairs copied neighbours with a guarded pointer that turns null when the window dies.
 */
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"

#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"

#include <QMainWindow>

LiveNeighbours::LiveNeighbours(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
    , m_window(neighbours.window.window())
{
}
