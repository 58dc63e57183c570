"""The running Korvelo as assistive technology sees it over AT-SPI: shared by the readers
and the driver beside this file."""
import pyatspi


def walk(accessible):
    """Every accessible below `accessible`, depth first."""
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from walk(child)


def descendants(accessible, wanted):
    return [child for child in walk(accessible) if wanted(child)]


def program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name.lower() == "korvelo":
            return application
    return None
