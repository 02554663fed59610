#!/usr/bin/python3
"""What a screen reader sees of the reader, read over AT-SPI.

Runs the program (the command line given) on the sample book, finds it on the
AT-SPI bus and checks, as a screen reader would meet them: the main window and
its buttons, named by their hints; the tree's rows; the navigation buttons;
the object that has the focus after each Tab; and, reached with the keyboard
alone, the organizer and a question of a test with its texts, choices and
buttons. Needs the desktop that autotests/desktop-session --a11y provides.
"""
import subprocess
import sys
import time

import pyatspi

from atspichecks import application, check, failures, wait_for

BOOK = "Введение в компьютерные сети"


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find(node, predicate):
    for found in walk(node):
        if predicate(found):
            return found
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def frame(app, name):
    def named(o):
        if o.getRole() != pyatspi.ROLE_FRAME or not showing(o):
            return False
        return o.name == name if not name.endswith("*") else o.name.startswith(name[:-1])
    return find(app, named)


def focused(app):
    # The page's document keeps a focused state of its own after the focus
    # has left it: another focused object is the one with the keyboard.
    found = [o for o in walk(app) if o.getState().contains(pyatspi.STATE_FOCUSED)
             and o.getRole() != pyatspi.ROLE_FRAME and showing(o)]
    documents = [o for o in found if o.getRole() == pyatspi.ROLE_DOCUMENT_WEB]
    others = [o for o in found if o.getRole() != pyatspi.ROLE_DOCUMENT_WEB]
    if not others and not documents:
        return None
    if not others or (others[-1].getRole() == pyatspi.ROLE_FILLER and not others[-1].name and documents):
        # The page has it: its pane holds the document.
        return (documents[-1].getRoleName(), documents[-1].name)
    return (others[-1].getRoleName(), others[-1].name)


def key(name, pause=0.4):
    subprocess.run(["xdotool", "key", name], check=True)
    time.sleep(pause)


def tab_until(app, wanted, limit=20):
    for _ in range(limit):
        if focused(app) == wanted:
            return True
        key("Tab")
    return focused(app) == wanted


def main():
    program = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = wait_for(lambda: application(program.pid), 30)
        if not check(app is not None, "the program is on the AT-SPI bus"):
            return
        reader(app)
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()


def reader(app):
    main_window = wait_for(lambda: frame(app, BOOK), 30)
    if not check(main_window is not None, "the main window is a window named by the book's title"):
        return

    buttons = [o.name for o in walk(main_window) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    check(all(buttons), "every button of the shell has a name: %r" % buttons)
    check({"Тестирование", "Помощь", "Свернуть", "Закрыть", "Скрыть панель"} <= set(buttons),
          "the shell's buttons are named by their hints: %r" % buttons)

    tree = wait_for(lambda: find(main_window, lambda o: o.getRole() == pyatspi.ROLE_LIST and o.name == "Оглавление"))
    if check(tree is not None, "the tree is a list named Оглавление"):
        rows = [tree.getChildAtIndex(i) for i in range(tree.childCount)]
        check([r.name for r in rows[:2]] == ["Глава 1. Что такое компьютерная сеть", "Глава 2. Как передаются данные"],
              "its rows are named by their captions: %r" % [r.name for r in rows])
        check(all(r.getRole() == pyatspi.ROLE_LIST_ITEM for r in rows), "every row is a list item")
        check(rows[0].getState().contains(pyatspi.STATE_EXPANDABLE), "a chapter can be opened")

    # The navigation buttons come a few seconds after start, without the keyboard.
    navigation = wait_for(lambda: frame(app, "Навигация"), 15)
    if check(navigation is not None, "the navigation buttons are a window named Навигация"):
        names = [o.name for o in walk(navigation) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        check(len(names) == 3 and all(n.startswith("Перейти к ") for n in names),
              "its three buttons are named by where they go: %r" % names)

    # Tab from the page through the shell: every stop is a named control.
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", BOOK],
                            capture_output=True, text=True).stdout.split()
    if window:
        subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], timeout=20)
        time.sleep(0.5)
    start = focused(app)
    check(start is not None and start[0] in ("list", "list item"), "the reader starts in the tree: %r" % (start,))
    stops = []
    for _ in range(9):
        key("Tab")
        stops.append(focused(app))
    print("Tab stops: %r" % stops)
    expected = [("text", "Поиск по книге"), ("push button", "Тестирование"), ("push button", "Помощь"),
                ("push button", "Свернуть"), ("push button", "Закрыть"), ("push button", "Скрыть панель"),
                ("push button", "Скрыть панель"), ("document web", "")]
    check(stops[:len(expected)] == expected, "Tab runs through the field, the buttons and into the page")
    check(all(s is not None and (s[1] or s[0] == "document web") for s in stops),
          "every control Tab reaches has a name")
    # The page keeps Tab for its links; F6 goes on to the tree and the field.
    key("F6")
    check(focused(app) is not None and focused(app)[0] in ("list", "list item"), "F6 leaves the page for the tree")
    key("F6")
    check(focused(app) == ("text", "Поиск по книге"), "F6 goes on to the field: %r" % (focused(app),))
    key("shift+F6")
    key("shift+F6")
    check(focused(app) == ("document web", ""), "Shift+F6 goes back to the page: %r" % (focused(app),))
    key("F6")

    # The test button, pressed from the keyboard, opens the organizer.
    if not check(tab_until(app, ("push button", "Тестирование")), "Tab comes back to the test button"):
        return
    key("Return", 1.0)
    organizer = wait_for(lambda: frame(app, "Тест*"), 10)
    if not check(organizer is not None, "the organizer is a window named by its caption"):
        return
    check(organizer.name == "Тест не выбран", "its caption: %r" % organizer.name)
    check(focused(app) is not None and focused(app)[1] == "Пакет тестов",
          "the organizer starts in its tree, on the package: %r" % (focused(app),))
    key("Down")
    check(wait_for(lambda: frame(app, "Тест:Основы сетей"), 5) is not None,
          "choosing a test with the keys names the organizer after it")
    key("Down")
    check(wait_for(lambda: frame(app, "Тест:Адреса и оборудование"), 5) is not None,
          "the next test with Down: %r" % [o.name for o in walk(app) if o.getRole() == pyatspi.ROLE_FRAME])
    key("Tab")
    check(focused(app) == ("link", "Пройти тест"), "Tab goes to the link: %r" % (focused(app),))

    key("Return", 1.5)
    question = wait_for(lambda: frame(app, "Тест:Адреса и оборудование Вопрос №1 из *"), 10)
    if not check(question is not None, "the question window is named by the test and the question's number"):
        return
    parts = [(o.getRoleName(), o.name) for o in walk(question) if o is not question]
    print("the question: %r" % parts)
    radios = [n for r, n in parts if r == "radio button"]
    check(len(radios) >= 2 and all(radios), "its choices are radio buttons named by their captions: %r" % radios)
    check(("push button", "Далее") in parts, "the button to go on is named Далее")
    check(any(r in ("label", "static", "text") and "IPv4" in n for r, n in parts),
          "the question's text is read by its words")
    check(focused(app) is not None and focused(app)[0] == "radio button",
          "the keyboard starts on the first choice: %r" % (focused(app),))
    stops = []
    for _ in range(6):
        key("Tab")
        stops.append(focused(app))
    print("Tab stops: %r" % stops)
    check(all(s is not None and s[1] for s in stops), "every Tab in the question lands on a named control")
    check(any(s[0] == "radio button" for s in stops if s), "Tab reaches the choices")


main()
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
