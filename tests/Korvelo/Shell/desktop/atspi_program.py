"""The running Korvelo as assistive technology sees it over AT-SPI: shared by the readers
beside this file."""
import pyatspi


def descendants(accessible, wanted):
    found = []
    for child in accessible:
        if child is None:
            continue
        if wanted(child):
            found.append(child)
        found.extend(descendants(child, wanted))
    return found


def program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name.lower() == "korvelo":
            return application
    return None
