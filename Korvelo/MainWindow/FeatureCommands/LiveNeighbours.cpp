#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"

#include "Korvelo/MainWindow/Seams/CommandWindow.h"

#include <QMainWindow>

LiveNeighbours::LiveNeighbours(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
    , m_window(neighbours.window.window())
{
}
