#!/usr/bin/env python3
"""Says how many tests of a ctest run skipped themselves, and the reason each gave.

Tests that need root (mounts) or the immutable flag skip where the machine refuses them,
so a run by an ordinary user passes without them; this makes that visible. With
--refuse (CI, which runs as root and must run every test) any skip fails the run.
Reads the JUnit file ctest writes with --output-junit.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# GoogleTest prints "file:line: Skipped", then the reason, then "[  SKIPPED ] name".
REASON = re.compile(r": Skipped\n(.*?)\[  SKIPPED \]", re.S)


def skipped(junit):
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        if case.get("status") != "notrun":
            continue
        match = REASON.search(case.findtext("system-out") or "")
        reason = " ".join(match.group(1).split()) if match else ""
        yield case.get("name"), reason or "(no reason given)"


def main(arguments):
    refuse = "--refuse" in arguments
    junit = next(argument for argument in arguments if argument != "--refuse")
    try:
        found = list(skipped(junit))
    except (OSError, ElementTree.ParseError) as error:
        print(f"No list of skipped tests: {error}")
        return 1 if refuse else 0
    if not found:
        print("No test skipped.")
        return 0
    print(f"{len(found)} test{'s' if len(found) != 1 else ''} skipped:")
    for name, reason in found:
        print(f"  {name}: {reason}")
    if refuse:
        print("This run must run every test (it runs as root): a skipped test fails it.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
