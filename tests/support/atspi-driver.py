#!/usr/bin/env python3
"""Drives the running Korvelo over AT-SPI, as a screen reader user would.

atspi-driver.py press ROLE NAME      presses (or checks, or chooses) the first accessible
                                     of that role and name: a menu item, a button, a check
                                     box, a radio button, a sidebar row
atspi-driver.py type ROLE NAME TEXT  puts TEXT into the text field of that role and name
atspi-driver.py box ROLE NAME        prints where the shown accessible of that role and name
                                     is on the screen: "x<TAB>y<TAB>width<TAB>height", for a
                                     click where only a pointer reaches (a combo box's list)
atspi-driver.py show                 prints what the program's windows hold, one accessible
                                     a line: "role<TAB>name<TAB>text<TAB>states"

ROLE is the AT-SPI role name ("push button", "menu item", "check box", "radio button",
"text", "label", ...). Presses and typing are queued to the program's event loop: the
caller reads with "show" until what it expects is there. Exits 1 when the program or the
accessible is not (yet) there.
"""
import sys

import pyatspi

from atspi_program import descendants, program, still_there_and, walk

# States worth a test's reading; the rest are noise.
READ_STATES = {
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_ENABLED: "enabled",
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_EXPANDED: "expanded",
}


def find(application, role, name):
    # A shown one first: closed menus and hidden pages keep accessibles of the same name.
    matches = descendants(application, lambda a: a.getRoleName() == role and a.name == name)
    for match in matches:
        if still_there_and(lambda m: m.getState().contains(pyatspi.STATE_SHOWING), match):
            return match
    return matches[0] if matches else None


def text_of(accessible):
    # A label holds no text of its own for assistive technology: what it says beyond its
    # name is its description.
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return accessible.description or ""
    return text.getText(0, text.characterCount)


def press(accessible):
    action = accessible.queryAction()
    if action.nActions < 1:
        return False
    return bool(action.doAction(0))


def type_into(accessible, text):
    return bool(accessible.queryEditableText().setTextContents(text))


def box(accessible):
    if not accessible.getState().contains(pyatspi.STATE_SHOWING):
        return False
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        return False
    print("\t".join(str(field) for field in (extents.x, extents.y, extents.width, extents.height)))
    return True


def one_line(value):
    return value.replace("\t", " ").replace("\n", "\\n")


def shown_line(accessible):
    state = accessible.getState()
    if not state.contains(pyatspi.STATE_SHOWING):
        return None
    states = ",".join(word for key, word in READ_STATES.items() if state.contains(key))
    return "\t".join((accessible.getRoleName(), one_line(accessible.name), one_line(text_of(accessible)), states))


def show(application):
    for accessible in walk(application):
        line = still_there_and(shown_line, accessible)
        if line:
            print(line)
    return True


def main(arguments):
    application = program()
    if application is None:
        return 1
    command = arguments[1] if len(arguments) > 1 else ""
    if command == "show" and len(arguments) == 2:
        return 0 if show(application) else 1
    acts = {"press": (4, press), "box": (4, box), "type": (5, lambda a: type_into(a, arguments[4]))}
    if command in acts and len(arguments) == acts[command][0]:
        accessible = find(application, arguments[2], arguments[3])
        if accessible is None:
            return 1
        return 0 if acts[command][1](accessible) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
