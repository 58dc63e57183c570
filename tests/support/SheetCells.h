#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The running korvelo's shown contact sheet as assistive technology reads it, through
// tests/support/sheet-cells.py.
namespace SheetCells {

struct Cell
{
    QString name;
    bool selected = false;
};

// The shown sheet's cells; nothing when the program is not (yet) there.
std::optional<QList<Cell>> read();

// The names of the selected ones, sorted.
std::optional<QStringList> selected();

// Whether the selection becomes `expected` (sorted) while the program starts or works.
bool selectionBecomes(const QStringList &expected);

} // namespace SheetCells
