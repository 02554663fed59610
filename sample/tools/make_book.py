#!/usr/bin/env python3
"""Writes the sample book's manifest sample/book.json and the rich-text
question texts sample/tests/rtf/*.rtf.

The tree, the help text and both tests are described below in plain Python;
the script lays the test components out on the question window, checks that
nothing overlaps or leaves the window, and saves the question texts as RTF in
the Windows-1251 code page, the way a rich-text editor saves them.

Run:  python3 sample/tools/make_book.py
Its output is committed, so the build never runs this script.
"""

import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.normpath(os.path.join(HERE, ".."))

BOOK_NAME = "Введение в компьютерные сети"

HELP_TEXT = "\n".join([
    "Как пользоваться учебником",
    "",
    "Слева расположено дерево содержания. Щёлкните по его пункту, чтобы открыть "
    "страницу. Пункты глав и разделов с подразделами раскрываются и сворачиваются "
    "тем же щелчком.",
    "",
    "Плавающие кнопки навигации в правом нижнем углу ведут по учебнику по порядку: "
    "верхняя стрелка — к предыдущему пункту, нижняя — к следующему, значок списка — "
    "к оглавлению раздела. Кнопки можно перетащить, взявшись за значок с крестиком. "
    "Ссылки в тексте страницы ведут к другим разделам; при переходе по ссылке дерево "
    "само выделяет открытую страницу.",
    "",
    "В конце разделов есть вопросы для самопроверки. Ответьте на них устно или "
    "письменно, прежде чем переходить дальше.",
    "",
    "Тесты находятся в конце дерева: щелчок по пункту теста запускает его. Кнопка "
    "с галочкой вверху справа открывает список всех тестов: выберите тест и нажмите "
    "«Пройти тест». В вопросе с кружками выберите один ответ, в вопросе с квадратиками "
    "отметьте все верные ответы. Кнопка «Далее» переходит к следующему вопросу, кнопка "
    "«Завершить» заканчивает тест. Следите за временем: в тесте «Основы сетей» "
    "оно ограничено для всего теста, в тесте «Адреса и оборудование» — для "
    "каждого вопроса.",
])

PICTURES = ["pictures/open.png", "pictures/closed.png", "pictures/leaf.png", "pictures/banner.png"]
OPEN, CLOSED, LEAF, BANNER = 0, 1, 2, 3


def folder(caption, page, items):
    return {"caption": caption, "page": "pages/" + page,
            "openPicture": OPEN, "closedPicture": CLOSED, "items": items}


def leaf(caption, page):
    return {"caption": caption, "page": "pages/" + page, "leafPicture": LEAF}


TREE = {
    "caption": BOOK_NAME,
    "page": "pages/index.html",
    "items": [
        folder("Глава 1. Что такое компьютерная сеть", "ch1.html", [
            leaf("1.1. Зачем нужны сети", "ch1-1.html"),
            leaf("1.2. Виды сетей по размеру", "ch1-2.html"),
            folder("1.3. Топологии сетей", "ch1-3.html", [
                leaf("1.3.1. Шина и кольцо", "ch1-3-1.html"),
                leaf("1.3.2. Звезда и ячеистая сеть", "ch1-3-2.html"),
            ]),
        ]),
        folder("Глава 2. Как передаются данные", "ch2.html", [
            leaf("2.1. Модель OSI", "ch2-osi.html"),
            leaf("2.2. Стек протоколов TCP/IP", "ch2-tcpip.html"),
            folder("2.3. IP-адреса", "ch2-ip.html", [
                leaf("2.3.1. Структура IP-пакета", "ip packet.html"),
            ]),
            leaf("2.4. Маршрутизация", "ch2-routing.html"),
        ]),
        folder("Глава 3. Оборудование и домашняя сеть", "ch3.html", [
            leaf("3.1. Сетевые устройства", "ch3-devices.html"),
            folder("3.2. Домашняя сеть", "ch3-home.html", [
                leaf("3.2.1. Беспроводная сеть Wi-Fi", "беспроводная-сеть.html"),
            ]),
            leaf("3.3. Доменные имена и DNS", "ch3-dns.html"),
        ]),
        {"kind": "separator", "normalColor": "#8090a0"},
        {"kind": "pictureRow", "leafPicture": BANNER},
        {"caption": "Тест «Основы сетей»", "page": "pages/test1.html", "testLink": 0},
        {"caption": "Тест «Адреса и оборудование»", "page": "pages/test2.html", "testLink": 1},
        {"caption": "Все тесты", "page": "pages/tests.html", "testLink": "all"},
    ],
}

TEST_PICTURES = ["tests/pictures/star.png", "tests/pictures/bus.png", "tests/pictures/home.png"]
STAR, BUS, HOME = 0, 1, 2
# One-line captions shown as rich-text labels under the pictures.
PICTURE_CAPTIONS = ["{{Рис. Сеть «звезда»}}", "{{Рис. Сеть «шина»}}", "{{Рис. Домашняя сеть}}"]

# Question texts use a small markup: **bold**, //italic//, [[dark blue]],
# {{grey italic hint}}; a line break starts a new paragraph.
ONE = "{{Выберите один ответ.}}"
ALL = "{{Отметьте все верные ответы.}}"

# A question: (text, picture index or None, "radio"/"check", [(answer, correct)], answer time)
TESTS = [
    {
        "name": "Основы сетей",
        "password": "учитель",
        "timeMode": "wholeTest",
        "testTime": 600,
        "randomOrder": True,
        "rtf": "t1",
        "questions": [
            ("Какая **топология** сети показана на рисунке?\n" + ONE, STAR, "radio", [
                ("Шина", False), ("Кольцо", False), ("Звезда", True), ("Ячеистая", False)], None),
            ("На рисунке показана сеть в топологии «шина». Какие утверждения "
             "о ней **верны**?\n" + ALL, BUS, "check", [
                ("Все узлы подключены к общему кабелю", True),
                ("На концах кабеля стоят терминаторы", True),
                ("В центре сети стоит коммутатор", False),
                ("Обрыв кабеля не влияет на работу сети", False)], None),
            ("Как называется сеть, которая охватывает квартиру, школу или офис "
             "//одной организации//?\n" + ONE, None, "radio", [
                ("Персональная сеть (PAN)", False),
                ("Локальная сеть (LAN)", True),
                ("Городская сеть (MAN)", False),
                ("Глобальная сеть (WAN)", False)], None),
            ("Что даёт [[объединение компьютеров в сеть]]?\n" + ALL, None, "check", [
                ("Обмен файлами и сообщениями", True),
                ("Совместное использование принтера и других устройств", True),
                ("Общий доступ к интернету через одно подключение", True),
                ("Полную защиту компьютеров от вирусов", False),
                ("Компьютеры начинают работать быстрее", False)], None),
            ("Сколько уровней в эталонной модели **OSI** и какой из них ближе "
             "всего к линиям связи?\n" + ONE, None, "radio", [
                ("7 уровней; ближе всего — физический", True),
                ("7 уровней; ближе всего — прикладной", False),
                ("4 уровня; ближе всего — канальный", False),
                ("5 уровней; ближе всего — сетевой", False)], None),
        ],
    },
    {
        "name": "Адреса и оборудование",
        "timeMode": "perQuestion",
        "randomOrder": False,
        "rtf": "t2",
        "questions": [
            ("Какая из записей — **правильный** адрес [[IPv4]]?\n" + ONE, None, "radio", [
                ("192.168.1.300", False), ("172.16.5", False),
                ("192.168.1.10", True), ("10.0.0.0.1", False)], 45),
            ("Какой префикс соответствует маске подсети **255.255.255.0**?\n" + ONE, None, "radio", [
                ("/8", False), ("/16", False), ("/24", True), ("/32", False)], 40),
            ("Какие из адресов IPv4 — **частные** (внутренние)?\n" + ALL, None, "check", [
                ("192.168.0.15", True), ("8.8.8.8", False), ("10.20.30.40", True),
                ("172.20.1.1", True), ("203.0.113.45", False)], 60),
            ("Какое устройство пересылает пакеты между //разными// сетями "
             "по IP-адресам?\n" + ONE, None, "radio", [
                ("Концентратор", False), ("Коммутатор", False),
                ("Маршрутизатор", True), ("Точка доступа", False)], 45),
            ("На рисунке — домашняя сеть. Что обычно делает [[домашний роутер]]?\n" + ALL,
             HOME, "check", [
                ("Раздаёт устройствам адреса по DHCP", True),
                ("Выполняет NAT для выхода в интернет", True),
                ("Создаёт беспроводную сеть Wi-Fi", True),
                ("Назначает устройствам MAC-адреса", False),
                ("Хранит копии всех сайтов интернета", False)], 90),
            ("Для чего служит система **DNS**?\n" + ONE, None, "radio", [
                ("Переводит доменные имена в IP-адреса", True),
                ("Раздаёт IP-адреса устройствам сети", False),
                ("Шифрует данные в сети Wi-Fi", False),
                ("Выбирает путь пакета через маршрутизаторы", False)], 40),
        ],
    },
]

# ---------------------------------------------------------------- RTF

COLOURS = [(31, 63, 99), (110, 110, 110), (176, 80, 0)]   # \cf1 dark blue, \cf2 grey, \cf3 brown


def rtf_escape(s):
    out = []
    for ch in s:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif 0x20 <= ord(ch) < 0x7f:
            out.append(ch)
        else:
            try:
                b = ch.encode("cp1251")
                out.append("".join("\\'%02x" % x for x in b))
            except UnicodeEncodeError:
                out.append("\\u%d?" % (ord(ch) if ord(ch) < 0x8000 else ord(ch) - 0x10000))
    return "".join(out)


TOKEN = re.compile(r"(\*\*|//|\[\[|\]\]|\{\{|\}\})")


def rtf_paragraph(line):
    parts = []
    for tok in TOKEN.split(line):
        if tok == "**":
            parts.append("\\b " if not _state["b"] else "\\b0 ")
            _state["b"] = not _state["b"]
        elif tok == "//":
            parts.append("\\i " if not _state["i"] else "\\i0 ")
            _state["i"] = not _state["i"]
        elif tok == "[[":
            parts.append("\\cf1\\b ")
        elif tok == "]]":
            parts.append("\\cf0\\b0 ")
        elif tok == "{{":
            parts.append("\\cf2\\i\\fs20 ")
        elif tok == "}}":
            parts.append("\\cf0\\i0\\fs22 ")
        elif tok:
            parts.append(rtf_escape(tok))
    return "".join(parts)


_state = {"b": False, "i": False}


def question_rtf(text):
    _state["b"] = _state["i"] = False
    colours = "".join("\\red%d\\green%d\\blue%d;" % c for c in COLOURS)
    lines = [
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
        "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset204 Arial;}{\\f1\\froman\\fprq2\\fcharset204 Times New Roman;}}",
        "{\\colortbl ;" + colours + "}",
        "\\viewkind4\\uc1\\pard\\sa60\\lang1049\\f0\\fs22 " + rtf_paragraph(text.split("\n")[0]) + "\\par",
    ]
    for extra in text.split("\n")[1:]:
        lines.append(rtf_paragraph(extra) + "\\par")
    lines.append("}")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------- layout

# The question's own area; the window is as large again as the frame of a
# tool window (3-pixel borders and a 16-pixel caption), which the stored
# window size includes.
FORM_W, FORM_H = 520, 320
FRAME_W, FRAME_H = 3 + 3, 3 + 16 + 3
MARGIN = 12
LABEL_H = 70
OPTION_H, OPTION_STEP = 22, 30
BUTTON_W, BUTTON_H = 100, 28


def layout(text_index, picture, kind, answers, caption_base):
    # The question text is a rich-text field: it holds several paragraphs,
    # where a label keeps to the height of one line.
    comps = [{"kind": "TestEdit", "caption": str(text_index),
              "left": MARGIN, "top": MARGIN, "width": FORM_W - 2 * MARGIN, "height": LABEL_H}]
    top = MARGIN + LABEL_H + 14
    if picture is not None:
        comps.append({"kind": "TestImage", "caption": str(picture),
                      "left": MARGIN, "top": top, "width": 160, "height": 100})
        comps.append({"kind": "TestLabel", "caption": str(caption_base + picture),
                      "left": MARGIN, "top": top + 104, "width": 160, "height": 20})
        left = MARGIN + 160 + 16
    else:
        left = MARGIN + 12
    width = FORM_W - MARGIN - left
    for i, (answer, correct) in enumerate(answers):
        c = {"kind": "TestRadioButton" if kind == "radio" else "TestCheckBox",
             "caption": answer, "left": left, "top": top + 4 + i * OPTION_STEP,
             "width": width, "height": OPTION_H}
        if correct:
            c["checked"] = True
        comps.append(c)
    bottom = FORM_H - MARGIN - 4 - BUTTON_H
    comps.append({"kind": "TestButton", "caption": "Завершить", "action": "Quit",
                  "left": FORM_W - MARGIN - 2 * BUTTON_W - 12, "top": bottom,
                  "width": BUTTON_W, "height": BUTTON_H})
    comps.append({"kind": "TestButton", "caption": "Далее", "action": "NextQ",
                  "left": FORM_W - MARGIN - BUTTON_W, "top": bottom,
                  "width": BUTTON_W, "height": BUTTON_H})
    check_layout(comps)
    return comps


def check_layout(comps):
    boxes = []
    for c in comps:
        l, t, w, h = c["left"], c["top"], c["width"], c["height"]
        assert l >= 0 and t >= 0 and l + w <= FORM_W and t + h <= FORM_H, c
        for (l2, t2, w2, h2) in boxes:
            assert l + w <= l2 or l2 + w2 <= l or t + h <= t2 or t2 + h2 <= t, ("overlap", c)
        boxes.append((l, t, w, h))
        assert len(c["caption"]) <= 255


def build():
    rtf_files = []
    tests = []
    caption_base = sum(len(test["questions"]) for test in TESTS)
    for test in TESTS:
        out = {k: test[k] for k in ("name", "password", "timeMode", "testTime", "randomOrder") if k in test}
        out["questions"] = []
        for n, (text, picture, kind, answers, answer_time) in enumerate(test["questions"], 1):
            assert kind != "radio" or sum(1 for _, ok in answers if ok) == 1
            path = "tests/rtf/%s-q%d.rtf" % (test["rtf"], n)
            with open(os.path.join(SAMPLE, path), "wb") as f:
                f.write(question_rtf(text).encode("ascii"))
            q = {"name": "Вопрос %d" % n, "formWidth": FORM_W + FRAME_W, "formHeight": FORM_H + FRAME_H}
            if answer_time:
                q["answerTime"] = answer_time
            q["components"] = layout(len(rtf_files), picture, kind, answers, caption_base)
            rtf_files.append(path)
            out["questions"].append(q)
        tests.append(out)
    for n, caption in enumerate(PICTURE_CAPTIONS):
        path = "tests/rtf/picture-%d.rtf" % n
        with open(os.path.join(SAMPLE, path), "wb") as f:
            f.write(question_rtf(caption).encode("ascii"))
        rtf_files.append(path)
    return {
        "settings": {"bookName": BOOK_NAME, "showSplash": True},
        "helpText": HELP_TEXT,
        "pictures": PICTURES,
        "tree": TREE,
        "tests": {"pictures": TEST_PICTURES, "rtfStrings": rtf_files, "tests": tests},
    }


def main():
    os.makedirs(os.path.join(SAMPLE, "tests", "rtf"), exist_ok=True)
    book = build()
    text = json.dumps(book, ensure_ascii=False, indent=2)
    # keep each test component on one line, so the manifest stays easy to read
    text = re.sub(r"\{\n\s+(\"kind\": \"Test[^{}]*?)\n\s+\}",
                  lambda m: "{ " + re.sub(r",\n\s+", ", ", m.group(1)) + " }", text)
    with open(os.path.join(SAMPLE, "book.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write(text + "\n")
    print("wrote sample/book.json and %d RTF files" % len(book["tests"]["rtfStrings"]))


if __name__ == "__main__":
    main()
