/*
 * Runs a script that reads the program's contact sheet and turns its output into cells, one line
 * each: the name, a tab, and 1 when selected. selected() filters and sorts what read() returns,
 * and selectionBecomes() polls selected().
 */
#include "tests/support/SheetCells.h"

#include "tests/support/AtspiDriver.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"

namespace SheetCells {

std::optional<QList<Cell>> read()
{
    const std::optional<QString> output =
        AtspiDriver::runScript(QStringLiteral("tests/support/sheet-cells.py"), {});
    if (!output)
        return std::nullopt;
    QList<Cell> cells;
    for (const QString &line : output->split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // A line without a tab makes the whole reading void rather than a shorter list.
        if (fields.size() < 2)
            return std::nullopt;
        cells.append({fields[0], fields[1] == u'1'});
    }
    return cells;
}

std::optional<QStringList> selected()
{
    const std::optional<QList<Cell>> cells = read();
    if (!cells)
        return std::nullopt;
    QStringList names;
    for (const Cell &cell : *cells)
        if (cell.selected)
            names.append(cell.name);
    names.sort();
    return names;
}

bool selectionBecomes(const QStringList &expected)
{
    // An empty optional equals no list, so an absent program keeps the wait going, even when an
    // empty selection is expected.
    return Wait::until([&] { return selected() == expected; }, ProgramRun::startUp);
}

} // namespace SheetCells
