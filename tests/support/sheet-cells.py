#!/usr/bin/env python3
"""Reads the running Korvelo's contact sheet over AT-SPI, as assistive technology would.

sheet-cells.py [TAB]: prints the cells of the shown sheet, one a line, as
"name<TAB>selected (0 or 1)<TAB>x<TAB>y<TAB>width<TAB>height" in screen coordinates. With
TAB, only once the sheet tab of that name is the chosen one; when it is not, presses it
for the caller to ask again. Exits 1 when the program or the tab is not (yet) there.
"""
import sys

import pyatspi

from atspi_program import descendants, program


def tab_chosen(application, name):
    tabs = descendants(application, lambda a: a.getRole() == pyatspi.ROLE_PAGE_TAB and a.name == name)
    if not tabs:
        return False
    if tabs[0].getState().contains(pyatspi.STATE_SELECTED):
        return True
    # The press is queued to the program's event loop: the caller asks again.
    tabs[0].queryAction().doAction(0)
    return False


def cells(application):
    # The contact sheet is the shown list that takes several selected items; hidden
    # popup lists (the filter menu's) hold list items too.
    def is_sheet(accessible):
        state = accessible.getState()
        return (accessible.getRole() == pyatspi.ROLE_LIST and state.contains(pyatspi.STATE_SHOWING)
                and state.contains(pyatspi.STATE_MULTISELECTABLE))

    def is_cell(accessible):
        parent = accessible.parent
        return accessible.getRole() == pyatspi.ROLE_LIST_ITEM and parent is not None and is_sheet(parent)
    return descendants(application, is_cell)


def main(arguments):
    application = program()
    if application is None:
        return 1
    if len(arguments) > 1 and not tab_chosen(application, arguments[1]):
        return 1
    for cell in cells(application):
        selected = int(cell.getState().contains(pyatspi.STATE_SELECTED))
        box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("\t".join(str(field) for field in (cell.name, selected, box.x, box.y, box.width, box.height)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
