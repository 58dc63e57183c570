#!/usr/bin/env python3
"""Reads the running Korvelo's Home screen over AT-SPI, as assistive technology would.

home-screen.py: prints the title of the window the Home screen covers, then the names of
its tiles in order, one a line. Exits 1 when the program or a shown Home screen is not
(yet) there.
"""
import sys

import pyatspi

from atspi_program import descendants, program


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def window_of(accessible):
    while accessible is not None and accessible.getRole() != pyatspi.ROLE_FRAME:
        accessible = accessible.parent
    return accessible


def main():
    application = program()
    if application is None:
        return 1
    # The Home screen, not the tab bar's Home button.
    homes = descendants(application, lambda a: a.name == "Home" and a.getRole() != pyatspi.ROLE_PUSH_BUTTON and showing(a))
    window = window_of(homes[0]) if homes else None
    if window is None:
        return 1
    print(window.name)
    for tile in descendants(homes[0], lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(a)):
        print(tile.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
