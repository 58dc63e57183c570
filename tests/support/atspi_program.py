"""The running Korvelo as assistive technology sees it over AT-SPI: shared by the readers
and the driver beside this file."""
import pyatspi
from gi.repository import GLib

# What reading an accessible raises once it has gone: an error from the bus, or a child
# count of -1 from Qt's side.
GONE = (GLib.Error, ValueError)


def walk(accessible):
    """Every accessible below `accessible`, depth first. One that goes away while it is
    read (a dialog closing, a menu rebuilt) is passed over with what was below it."""
    try:
        children = list(accessible)
    except GONE:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from walk(child)


def descendants(accessible, wanted):
    return [child for child in walk(accessible) if still_there_and(wanted, child)]


def still_there_and(wanted, accessible):
    try:
        return wanted(accessible)
    except GONE:
        return False


def program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name.lower() == "korvelo":
            return application
    return None
