#!/usr/bin/python3
"""What a screen reader sees of the themes tree, read over AT-SPI.

Runs the tree's test window (the program given as the first argument), finds
its accessible objects on the AT-SPI bus, and checks the rows' names, roles
and states, and the focused object after each key. Needs the desktop that
autotests/desktop-session --a11y provides.
"""
import subprocess
import sys
import time

import pyatspi

from atspichecks import application, check, failures, wait_for


def find(node, predicate, depth=0):
    if node is None or depth > 20:
        return None
    if predicate(node):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), predicate, depth + 1)
        if found is not None:
            return found
    return None


def rows(tree):
    return [tree.getChildAtIndex(i) for i in range(tree.childCount)]


def focused_row(tree):
    for row in rows(tree):
        if row.getState().contains(pyatspi.STATE_FOCUSED):
            return row.name
    return None


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)
    time.sleep(0.4)


def main():
    program = sys.argv[1]
    app_process = subprocess.Popen([program], stdout=subprocess.PIPE, text=True)
    try:
        check(app_process.stdout.readline().strip() == "ready", "the window is shown")
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app_process.pid)],
                                capture_output=True, text=True, timeout=20).stdout.split()
        if window:
            subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], timeout=20)
        app = wait_for(lambda: application(app_process.pid))
        check(app is not None, "the program is on the AT-SPI bus")
        if app is None:
            return
        tree = wait_for(lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_LIST))
        check(tree is not None, "the tree is exposed as a list")
        if tree is None:
            return
        check(tree.name == "Оглавление", "the tree is named: %r" % tree.name)
        names = [r.name for r in rows(tree)]
        check(names == ["A", "B", "C", "D"], "the rows of the top chain, by caption: %r" % names)
        check(all(r.getRole() == pyatspi.ROLE_LIST_ITEM for r in rows(tree)), "every row is a list item")
        a = rows(tree)[0]
        check(a.getState().contains(pyatspi.STATE_EXPANDABLE) and not a.getState().contains(pyatspi.STATE_EXPANDED),
              "a closed item with sub-items is expandable and not expanded")
        check(not rows(tree)[1].getState().contains(pyatspi.STATE_EXPANDABLE), "a leaf is not expandable")

        key("Tab")
        check(tree.getState().contains(pyatspi.STATE_FOCUSED), "Tab moves the focus to the tree")
        key("Down")
        check(focused_row(tree) == "A", "Down focuses the first row: %r" % focused_row(tree))
        check(rows(tree)[0].getState().contains(pyatspi.STATE_SELECTED), "and selects it")
        key("Right")
        names = [r.name for r in rows(tree)]
        check(names == ["A", "A1", "A2", "B", "C", "D"], "Right opens its list: %r" % names)
        check(rows(tree)[0].getState().contains(pyatspi.STATE_EXPANDED), "the open item is expanded")
        key("Down")
        check(focused_row(tree) == "A1", "Down moves into the list: %r" % focused_row(tree))
        key("End")
        check(focused_row(tree) == "D", "End goes to the last row: %r" % focused_row(tree))
        names = [r.name for r in rows(tree)]
        check(names == ["A", "B", "C", "D"], "leaving the list for its parent's chain closes it: %r" % names)
    finally:
        app_process.terminate()
        app_process.wait(10)


main()
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
