#!/usr/bin/env python3
"""Draws the SVG figures of the sample textbook into sample/pages/img/.

Run from any directory:  python3 sample/tools/make_svg.py
The figures are committed, so the build never runs this script.
"""

import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pages", "img")

FONT = "DejaVu Sans, Arial, Helvetica, sans-serif"
BLUE = "#2f5f8f"
BLUE_DARK = "#1c3f63"
BLUE_LIGHT = "#e8f0f8"
BLUE_MID = "#a9c1d9"
GREY = "#5b6b7a"
GREY_LIGHT = "#d5dde5"
GREEN = "#4f8a4f"
GREEN_LIGHT = "#e6f2e6"
ORANGE = "#d0802e"
ORANGE_LIGHT = "#fbeedd"
TEXT = "#1f2933"


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def svg(w, h, body, title):
    defs = f"""<defs>
  <marker id="arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse">
    <path d="M0,0 L10,5 L0,10 z" fill="{GREY}"/>
  </marker>
  <marker id="arrow-o" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="6" markerHeight="6" orient="auto-start-reverse">
    <path d="M0,0 L10,5 L0,10 z" fill="{ORANGE}"/>
  </marker>
  <marker id="arrow-b" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="6" markerHeight="6" orient="auto-start-reverse">
    <path d="M0,0 L10,5 L0,10 z" fill="{BLUE}"/>
  </marker>
</defs>"""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}" font-family="{FONT}">\n'
            f"<title>{esc(title)}</title>\n{defs}\n"
            f'<rect x="0" y="0" width="{w}" height="{h}" fill="#ffffff"/>\n'
            f"{body}\n</svg>\n")


def text(x, y, s, size=12, anchor="middle", fill=TEXT, weight="normal", style="normal"):
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-size="{size}" text-anchor="{anchor}" '
            f'fill="{fill}" font-weight="{weight}" font-style="{style}">{esc(s)}</text>')


def line(x1, y1, x2, y2, stroke=GREY, width=2, dash=None, marker=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    if marker:
        extra += f' marker-end="url(#{marker})"'
    return (f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" '
            f'stroke="{stroke}" stroke-width="{width}" stroke-linecap="round"{extra}/>')


def rect(x, y, w, h, fill=BLUE_LIGHT, stroke=BLUE, rx=4, width=1.5, dash=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    return (f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{rx}" '
            f'fill="{fill}" stroke="{stroke}" stroke-width="{width}"{extra}/>')


def along(x1, y1, x2, y2, s, offset=-7, size=11, fill=TEXT, weight="normal", at=0.5):
    """A label written along the line (x1, y1)-(x2, y2), shifted sideways by offset."""
    ang = math.atan2(y2 - y1, x2 - x1)
    mx, my = x1 + (x2 - x1) * at, y1 + (y2 - y1) * at
    nx, ny = -math.sin(ang), math.cos(ang)
    x, y = mx + nx * offset, my + ny * offset
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-size="{size}" text-anchor="middle" fill="{fill}" '
            f'font-weight="{weight}" transform="rotate({math.degrees(ang):.1f} {x:.1f} {y:.1f})">{esc(s)}</text>')


# ---------------------------------------------------------------- icons
# Every icon is drawn around its centre (cx, cy); the label goes below.

def computer(cx, cy, label=None, sub=None):
    p = [
        rect(cx - 22, cy - 18, 44, 30, fill="#ffffff", stroke=BLUE_DARK, rx=3, width=2),
        rect(cx - 18, cy - 14, 36, 22, fill=BLUE_LIGHT, stroke="none", rx=1, width=0),
        f'<path d="M{cx-5},{cy+12} L{cx-7},{cy+19} L{cx+7},{cy+19} L{cx+5},{cy+12} z" fill="{BLUE_DARK}"/>',
        rect(cx - 13, cy + 19, 26, 3, fill=BLUE_DARK, stroke="none", rx=1, width=0),
    ]
    if label:
        p.append(text(cx, cy + 36, label, 12))
    if sub:
        p.append(text(cx, cy + 50, sub, 10.5, fill=GREY))
    return "\n".join(p)


def laptop(cx, cy, label=None, sub=None):
    p = [
        rect(cx - 18, cy - 16, 36, 24, fill="#ffffff", stroke=BLUE_DARK, rx=2, width=2),
        rect(cx - 14, cy - 12, 28, 16, fill=BLUE_LIGHT, stroke="none", rx=1, width=0),
        f'<path d="M{cx-25},{cy+10} L{cx+25},{cy+10} L{cx+21},{cy+15} L{cx-21},{cy+15} z" fill="{BLUE_DARK}"/>',
    ]
    if label:
        p.append(text(cx, cy + 32, label, 12))
    if sub:
        p.append(text(cx, cy + 46, sub, 10.5, fill=GREY))
    return "\n".join(p)


def phone(cx, cy, label=None, sub=None):
    p = [
        rect(cx - 10, cy - 18, 20, 34, fill="#ffffff", stroke=BLUE_DARK, rx=3, width=2),
        rect(cx - 7, cy - 13, 14, 23, fill=BLUE_LIGHT, stroke="none", rx=1, width=0),
        f'<circle cx="{cx}" cy="{cy+13}" r="1.5" fill="{BLUE_DARK}"/>',
    ]
    if label:
        p.append(text(cx, cy + 32, label, 12))
    if sub:
        p.append(text(cx, cy + 46, sub, 10.5, fill=GREY))
    return "\n".join(p)


def tv(cx, cy, label=None, sub=None):
    p = [
        rect(cx - 26, cy - 17, 52, 30, fill="#ffffff", stroke=BLUE_DARK, rx=2, width=2),
        rect(cx - 23, cy - 14, 46, 24, fill=BLUE_LIGHT, stroke="none", rx=1, width=0),
        line(cx - 10, cy + 19, cx + 10, cy + 19, stroke=BLUE_DARK, width=3),
        line(cx, cy + 13, cx, cy + 19, stroke=BLUE_DARK, width=3),
    ]
    if label:
        p.append(text(cx, cy + 36, label, 12))
    if sub:
        p.append(text(cx, cy + 50, sub, 10.5, fill=GREY))
    return "\n".join(p)


def server(cx, cy, label=None, sub=None):
    p = [rect(cx - 17, cy - 24, 34, 48, fill="#ffffff", stroke=BLUE_DARK, rx=3, width=2)]
    for i in range(3):
        y = cy - 17 + i * 13
        p.append(rect(cx - 12, y, 24, 8, fill=BLUE_LIGHT, stroke=BLUE_MID, rx=1, width=1))
        p.append(f'<circle cx="{cx+8}" cy="{y+4}" r="1.8" fill="{GREEN}"/>')
    if label:
        p.append(text(cx, cy + 40, label, 12))
    if sub:
        p.append(text(cx, cy + 54, sub, 10.5, fill=GREY))
    return "\n".join(p)


def switch(cx, cy, label=None, w=70):
    p = [rect(cx - w / 2, cy - 12, w, 24, fill=BLUE, stroke=BLUE_DARK, rx=4, width=1.5)]
    n = 5
    for i in range(n):
        x = cx - w / 2 + 9 + i * (w - 18 - 8) / (n - 1)
        p.append(rect(x, cy - 4, 8, 8, fill="#ffffff", stroke="none", rx=1, width=0))
    if label:
        p.append(text(cx, cy + 28, label, 12))
    return "\n".join(p)


def router(cx, cy, label=None, r=20, inner=None):
    p = [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{BLUE}" stroke="{BLUE_DARK}" stroke-width="1.5"/>']
    if inner:
        p.append(text(cx, cy + 4.5, inner, 13, fill="#ffffff", weight="bold"))
    else:
        # four small arrows: in, out
        a = r * 0.55
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            x2, y2 = cx + dx * a, cy + dy * a
            p.append(line(cx + dx * 3, cy + dy * 3, x2, y2, stroke="#ffffff", width=2))
            p.append(f'<circle cx="{x2:.1f}" cy="{y2:.1f}" r="2" fill="#ffffff"/>')
    if label:
        p.append(text(cx, cy + r + 16, label, 12))
    return "\n".join(p)


def home_router(cx, cy, label=None, sub=None):
    p = [
        line(cx - 18, cy - 10, cx - 24, cy - 32, stroke=BLUE_DARK, width=3),
        line(cx + 18, cy - 10, cx + 24, cy - 32, stroke=BLUE_DARK, width=3),
        rect(cx - 34, cy - 12, 68, 26, fill=BLUE, stroke=BLUE_DARK, rx=6, width=1.5),
    ]
    for i in range(4):
        p.append(f'<circle cx="{cx-20+i*13}" cy="{cy+1}" r="2.6" fill="#9fe09f"/>')
    if label:
        p.append(text(cx, cy + 32, label, 12, weight="bold"))
    if sub:
        p.append(text(cx, cy + 46, sub, 10.5, fill=GREY))
    return "\n".join(p)


def cloud(cx, cy, sx=1.0, sy=1.0, label=None, sub=None, fill=BLUE_LIGHT):
    d = ("M-60,20 C-85,20 -85,-12 -58,-12 C-58,-38 -20,-44 -8,-24 "
         "C2,-46 48,-44 48,-14 C78,-16 82,20 56,20 z")
    p = [f'<path d="{d}" transform="translate({cx},{cy}) scale({sx},{sy})" '
         f'fill="{fill}" stroke="{BLUE}" stroke-width="{1.5/max(sx,sy):.2f}"/>']
    if label:
        p.append(text(cx, cy + (4 if not sub else -2), label, 13, weight="bold", fill=BLUE_DARK))
    if sub:
        p.append(text(cx, cy + 13, sub, 10.5, fill=GREY))
    return "\n".join(p)


def write(name, content):
    path = os.path.join(OUT, name)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    print("wrote", os.path.relpath(path))


# ---------------------------------------------------------------- figures

def fig_cover():
    w, h = 560, 260
    p = [rect(0, 0, w, h, fill="#f3f7fb", stroke="none", rx=10, width=0)]
    nodes = [(80, 70), (70, 190), (200, 40), (190, 150), (300, 220),
             (330, 100), (450, 50), (470, 170), (390, 230)]
    edges = [(0, 2), (0, 3), (1, 3), (2, 3), (2, 5), (3, 5), (3, 4), (4, 8),
             (5, 6), (5, 7), (6, 7), (7, 8), (5, 8), (1, 4)]
    for a, b in edges:
        (x1, y1), (x2, y2) = nodes[a], nodes[b]
        p.append(line(x1, y1, x2, y2, stroke=BLUE_MID, width=2.5))
    # a highlighted path
    path = [0, 3, 5, 7]
    for a, b in zip(path, path[1:]):
        (x1, y1), (x2, y2) = nodes[a], nodes[b]
        p.append(line(x1, y1, x2, y2, stroke=ORANGE, width=3.5))
    icons = {0: computer, 1: laptop, 4: phone, 6: server, 7: computer, 8: laptop}
    for i, (x, y) in enumerate(nodes):
        if i in icons:
            p.append(f'<circle cx="{x}" cy="{y}" r="30" fill="#ffffff" stroke="{BLUE_MID}" stroke-width="1.5"/>')
            p.append(icons[i](x, y))
        else:
            p.append(router(x, y, r=17))
    return svg(w, h, "\n".join(p), "Компьютеры, соединённые в сеть")


def fig_lan_wan():
    w, h = 600, 300
    p = []
    # two LAN areas
    for (x0, title) in ((15, "Локальная сеть школы"), (405, "Локальная сеть офиса")):
        p.append(rect(x0, 30, 180, 250, fill="#f7fafc", stroke=BLUE_MID, rx=12, width=1.5, dash="6 4"))
        p.append(text(x0 + 90, 52, title, 12, weight="bold", fill=BLUE_DARK))
    # school LAN
    p.append(line(105, 158, 105, 105))
    p.append(switch(105, 170))
    for (x, y) in ((50, 235), (105, 235), (160, 235)):
        p.append(line(105, 182, x, y - 20))
    p += [computer(50, 235), computer(105, 235), computer(160, 235)]
    p.append(router(105, 95, r=16))
    # office LAN
    p.append(line(495, 158, 495, 105))
    p.append(switch(495, 170))
    for (x, y) in ((440, 235), (495, 235), (550, 235)):
        p.append(line(495, 182, x, y - 20))
    p += [computer(440, 235), laptop(495, 238), computer(550, 235)]
    p.append(router(495, 95, r=16))
    # WAN cloud
    p.append(line(121, 95, 230, 110, stroke=BLUE, width=2.5))
    p.append(line(479, 95, 372, 110, stroke=BLUE, width=2.5))
    p.append(cloud(300, 125, 1.35, 1.3, label="Глобальная сеть", sub="(WAN)"))
    p.append(text(300, 220, "Маршрутизаторы соединяют", 11, fill=GREY))
    p.append(text(300, 235, "локальные сети с глобальной", 11, fill=GREY))
    return svg(w, h, "\n".join(p), "Две локальные сети, соединённые глобальной сетью")


def fig_bus():
    w, h = 560, 180
    y = 95
    p = [line(60, y, 500, y, stroke=BLUE_DARK, width=4)]
    p.append(rect(48, y - 9, 12, 18, fill=GREY, stroke=TEXT, rx=2, width=1))
    p.append(rect(500, y - 9, 12, 18, fill=GREY, stroke=TEXT, rx=2, width=1))
    p.append(text(54, y + 30, "терминатор", 10.5, fill=GREY))
    p.append(text(506, y + 30, "терминатор", 10.5, fill=GREY))
    xs = [120, 200, 280, 360, 440]
    for i, x in enumerate(xs):
        if i % 2 == 0:
            p.append(line(x, y, x, 60, stroke=BLUE_DARK, width=2))
            p.append(computer(x, 38))
        else:
            p.append(line(x, y, x, 122, stroke=BLUE_DARK, width=2))
            p.append(computer(x, 140))
    p.append(text(280, 174, "общий кабель (шина)", 11, fill=GREY))
    return svg(w, h, "\n".join(p), "Топология шина")


def ring_positions(cx, cy, r, n, start=-90):
    return [(cx + r * math.cos(math.radians(start + i * 360 / n)),
             cy + r * math.sin(math.radians(start + i * 360 / n))) for i in range(n)]


def fig_ring():
    w, h = 320, 260
    cx, cy, r = 160, 130, 92
    p = [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{BLUE_DARK}" stroke-width="3"/>']
    pos = ring_positions(cx, cy, r, 6)
    # direction marks between the nodes
    for i in range(6):
        a = math.radians(-90 + i * 60 + 30)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        t = math.degrees(a) + 90
        p.append(f'<path d="M-6,-5 L5,0 L-6,5 z" fill="{ORANGE}" '
                 f'transform="translate({x:.1f},{y:.1f}) rotate({t:.1f})"/>')
    for (x, y) in pos:
        p.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="27" fill="#ffffff" stroke="none"/>')
        p.append(computer(x, y))
    p.append(text(cx, cy + 4, "кольцо", 12, fill=GREY))
    return svg(w, h, "\n".join(p), "Топология кольцо")


def fig_star():
    w, h = 320, 260
    cx, cy = 160, 130
    pos = ring_positions(cx, cy, 98, 6, start=-60)
    p = []
    for (x, y) in pos:
        p.append(line(cx, cy, x, y, stroke=BLUE_DARK, width=2))
    for (x, y) in pos:
        p.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="27" fill="#ffffff" stroke="none"/>')
        p.append(computer(x, y))
    p.append(switch(cx, cy))
    p.append(f'<rect x="{cx-38}" y="{cy+16}" width="76" height="17" fill="#ffffff"/>')
    p.append(text(cx, cy + 29, "коммутатор", 11.5, fill=GREY))
    return svg(w, h, "\n".join(p), "Топология звезда")


def fig_mesh():
    w, h = 320, 260
    pos = ring_positions(160, 132, 100, 5)
    edges = [(0, 1), (1, 2), (2, 3), (3, 4), (4, 0), (0, 2), (1, 3), (1, 4)]
    p = []
    for a, b in edges:
        (x1, y1), (x2, y2) = pos[a], pos[b]
        p.append(line(x1, y1, x2, y2, stroke=BLUE_DARK, width=2))
    for (x, y) in pos:
        p.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="21" fill="#ffffff" stroke="none"/>')
        p.append(router(x, y, r=18))
    return svg(w, h, "\n".join(p), "Ячеистая топология")


def fig_osi_tcpip():
    w, h = 600, 360
    top, rh = 48, 42
    osi = ["Прикладной", "Представления", "Сеансовый", "Транспортный",
           "Сетевой", "Канальный", "Физический"]
    fills = ["#dbe7f3", "#dbe7f3", "#dbe7f3", "#e2efe2", "#fbeedd", "#f1e6f4", "#ececec"]
    strokes = [BLUE, BLUE, BLUE, GREEN, ORANGE, "#8a5a9a", GREY]
    p = [text(150, 30, "Модель OSI", 14, weight="bold", fill=BLUE_DARK),
         text(460, 30, "Стек TCP/IP", 14, weight="bold", fill=BLUE_DARK)]
    for i, name in enumerate(osi):
        y = top + i * rh
        p.append(rect(40, y, 220, rh - 6, fill=fills[i], stroke=strokes[i], rx=5))
        p.append(text(62, y + 24, str(7 - i), 14, weight="bold", fill=strokes[i]))
        p.append(text(160, y + 24, name, 13.5))
    groups = [(0, 3, "Прикладной", "HTTP, DNS, SMTP"), (3, 4, "Транспортный", "TCP, UDP"),
              (4, 5, "Межсетевой", "IP, ICMP"), (5, 7, "Сетевого доступа", "Ethernet, Wi-Fi")]
    for a, b, name, ex in groups:
        y0 = top + a * rh
        hh = (b - a) * rh - 6
        p.append(rect(340, y0, 240, hh, fill=fills[a], stroke=strokes[a], rx=5))
        mid = y0 + hh / 2
        p.append(text(460, mid - 2, name, 13.5, weight="bold"))
        p.append(text(460, mid + 15, ex, 11, fill=GREY))
        # brackets joining the OSI rows to the TCP/IP layer
        p.append(f'<path d="M266,{y0+2} L300,{y0+2} L300,{y0+hh-2} L266,{y0+hh-2}" fill="none" '
                 f'stroke="{GREY_LIGHT}" stroke-width="2"/>')
        p.append(line(300, mid, 334, mid, stroke=GREY_LIGHT, width=2))
    return svg(w, h, "\n".join(p), "Уровни модели OSI и стека TCP/IP")


def fig_encapsulation():
    w, h = 600, 250
    rows = [
        ("Прикладной", [("Данные", 370, 150, BLUE_LIGHT, BLUE)]),
        ("Транспортный", [("TCP", 310, 60, GREEN_LIGHT, GREEN), ("Данные", 370, 150, BLUE_LIGHT, BLUE)]),
        ("Межсетевой", [("IP", 250, 60, ORANGE_LIGHT, ORANGE), ("TCP", 310, 60, GREEN_LIGHT, GREEN),
                        ("Данные", 370, 150, BLUE_LIGHT, BLUE)]),
        ("Канальный", [("Кадр", 190, 60, "#f1e6f4", "#8a5a9a"), ("IP", 250, 60, ORANGE_LIGHT, ORANGE),
                       ("TCP", 310, 60, GREEN_LIGHT, GREEN), ("Данные", 370, 150, BLUE_LIGHT, BLUE),
                       ("КС", 520, 50, "#f1e6f4", "#8a5a9a")]),
    ]
    names = ["данные", "сегмент", "пакет", "кадр"]
    p = []
    y = 22
    for i, (label, blocks) in enumerate(rows):
        p.append(text(20, y + 17, label, 12.5, anchor="start", weight="bold", fill=BLUE_DARK))
        p.append(text(20, y + 32, names[i], 10.5, anchor="start", fill=GREY))
        for (name, x, bw, fill, stroke) in blocks:
            p.append(rect(x, y, bw, 36, fill=fill, stroke=stroke, rx=3))
            p.append(text(x + bw / 2, y + 23, name, 12.5))
        if i < len(rows) - 1:
            p.append(line(445, y + 38, 445, y + 54, stroke=GREY, width=1.5, marker="arrow"))
        y += 56
    p.append(text(300, 244, "Кадр — заголовок кадра с MAC-адресами, КС — контрольная сумма кадра", 10.5, fill=GREY))
    return svg(w, h, "\n".join(p), "Инкапсуляция данных")


def fig_ip_packet():
    w, h = 600, 330
    x0, x1 = 40, 552
    bw = (x1 - x0) / 32
    top = 48
    rh = 34
    p = []
    # bit ruler
    for b in (0, 4, 8, 16, 19, 31):
        x = x0 + b * bw + bw / 2
        p.append(text(x, 36, str(b), 10, fill=GREY))
    p.append(text(x0 + 16 * bw, 16, "биты", 10.5, fill=GREY))
    rows = [
        [(4, "Версия", None), (4, "Длина", "заголовка"), (8, "Тип", "обслуживания"), (16, "Общая длина", None)],
        [(16, "Идентификатор", None), (3, "Флаги", None), (13, "Смещение фрагмента", None)],
        [(8, "Время жизни", "(TTL)"), (8, "Протокол", None), (16, "Контрольная сумма заголовка", None)],
        [(32, "Адрес отправителя", None)],
        [(32, "Адрес получателя", None)],
    ]
    y = top
    for r, row in enumerate(rows):
        b = 0
        for bits, name, sub in row:
            x = x0 + b * bw
            wdt = bits * bw
            hl = r >= 3 or name == "Время жизни"
            p.append(rect(x, y, wdt, rh, fill=ORANGE_LIGHT if hl else BLUE_LIGHT,
                          stroke=ORANGE if hl else BLUE, rx=0, width=1.2))
            size = 11.5 if bits >= 8 else 10
            if sub:
                p.append(text(x + wdt / 2, y + 15, name, size))
                p.append(text(x + wdt / 2, y + 28, sub, 9.5 if bits < 8 else 10.5, fill=GREY))
            else:
                p.append(text(x + wdt / 2, y + 21, name, size))
            b += bits
        y += rh
    hdr_bottom = y
    p.append(rect(x0, y, x1 - x0, 26, fill="#ffffff", stroke=BLUE_MID, rx=0, width=1.2, dash="5 3"))
    p.append(text((x0 + x1) / 2, y + 17, "Параметры (если есть)", 11, fill=GREY))
    y += 26
    p.append(rect(x0, y + 8, x1 - x0, 48, fill=GREEN_LIGHT, stroke=GREEN, rx=0, width=1.2))
    p.append(text((x0 + x1) / 2, y + 30, "Данные", 13, weight="bold", fill=GREEN))
    p.append(text((x0 + x1) / 2, y + 46, "например, сегмент TCP или UDP", 10.5, fill=GREY))
    # brace for the 20-byte header
    bx = x1 + 6
    p.append(f'<path d="M{bx},{top} q8,0 8,10 L{bx+8},{(top+hdr_bottom)/2-8} q0,8 7,8 '
             f'q-7,0 -7,8 L{bx+8},{hdr_bottom-10} q0,10 -8,10" fill="none" stroke="{GREY}" stroke-width="1.5"/>')
    my = (top + hdr_bottom) / 2
    p.append(f'<text x="{bx+27}" y="{my}" font-size="11" fill="{GREY}" text-anchor="middle" '
             f'transform="rotate(90 {bx+27} {my})">заголовок — 20 байт</text>')
    return svg(w, h, "\n".join(p), "Заголовок пакета IPv4")


def fig_routing():
    w, h = 600, 280
    A = (50, 140)
    R = {"R1": (170, 140), "R2": (300, 65), "R3": (300, 215), "R4": (430, 140)}
    B = (550, 140)
    links = [("A", "R1"), ("R1", "R2"), ("R1", "R3"), ("R2", "R4"), ("R3", "R4"),
             ("R2", "R3"), ("R4", "B")]
    pos = dict(R, A=A, B=B)
    chosen = {("A", "R1"), ("R1", "R2"), ("R2", "R4"), ("R4", "B")}
    p = []
    for a, b in links:
        (x1, y1), (x2, y2) = pos[a], pos[b]
        if (a, b) in chosen:
            p.append(line(x1, y1, x2, y2, stroke=ORANGE, width=5))
        else:
            p.append(line(x1, y1, x2, y2, stroke=GREY_LIGHT, width=3))
    for name, (x, y) in R.items():
        p.append(router(x, y, r=21, inner=name))
    p.append(f'<circle cx="{A[0]}" cy="{A[1]}" r="30" fill="#ffffff"/>')
    p.append(computer(A[0], A[1], "Компьютер A"))
    p.append(f'<circle cx="{B[0]}" cy="{B[1]}" r="30" fill="#ffffff"/>')
    p.append(server(B[0], B[1], "Сервер B"))
    # a packet on the path
    px, py = 235, 103
    p.append(rect(px - 17, py - 10, 34, 20, fill="#ffffff", stroke=ORANGE, rx=3, width=2))
    p.append(text(px, py + 4, "IP", 11, weight="bold", fill=ORANGE))
    # legend
    p.append(line(150, 262, 180, 262, stroke=ORANGE, width=5))
    p.append(text(186, 266, "выбранный путь", 11, anchor="start", fill=GREY))
    p.append(line(320, 262, 350, 262, stroke=GREY_LIGHT, width=3))
    p.append(text(356, 266, "запасные линии", 11, anchor="start", fill=GREY))
    return svg(w, h, "\n".join(p), "Путь пакета через маршрутизаторы")


def wifi_arcs(cx, cy, direction):
    """Three small arcs near (cx, cy) opening toward direction in degrees."""
    p = []
    for r in (7, 12, 17):
        a1 = math.radians(direction - 40)
        a2 = math.radians(direction + 40)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        x2, y2 = cx + r * math.cos(a2), cy + r * math.sin(a2)
        p.append(f'<path d="M{x1:.1f},{y1:.1f} A{r},{r} 0 0,1 {x2:.1f},{y2:.1f}" fill="none" '
                 f'stroke="{GREEN}" stroke-width="2" stroke-linecap="round"/>')
    return "\n".join(p)


def fig_home():
    w, h = 600, 320
    p = []
    p.append(cloud(85, 75, 0.95, 0.95, label="Интернет"))
    p.append(rect(30, 150, 110, 44, fill="#ffffff", stroke=GREY, rx=5))
    p.append(text(85, 168, "Сеть", 11.5))
    p.append(text(85, 183, "провайдера", 11.5))
    p.append(line(85, 95, 85, 150, stroke=BLUE, width=2.5))
    R = (300, 175)
    p.append(line(140, 172, R[0] - 34, R[1], stroke=BLUE, width=3))
    p.append(text(185, 164, "WAN", 11, weight="bold", fill=BLUE))
    p.append(text(180, 214, "198.51.100.7", 10, fill=GREY))
    p.append(text(180, 226, "публичный адрес", 10, fill=GREY))
    # home area
    p.append(rect(232, 20, 356, 290, fill="#f7fafc", stroke=BLUE_MID, rx=12, width=1.5, dash="6 4"))
    p.append(text(410, 42, "Домашняя сеть 192.168.1.0/24", 12, weight="bold", fill=BLUE_DARK))
    # wired
    pc, tvp = (530, 245), (405, 262)
    a = (R[0] + 34, R[1] + 8, pc[0] - 26, pc[1] - 4)
    p.append(line(*a, stroke=BLUE_DARK, width=2.5))
    p.append(along(*a, "кабель (LAN)", offset=-6, size=10.5, fill=GREY, at=0.55))
    p.append(line(R[0] + 16, R[1] + 14, tvp[0] - 28, tvp[1] - 6, stroke=BLUE_DARK, width=2.5))
    p.append(computer(*pc, "Компьютер", "192.168.1.10"))
    p.append(tv(*tvp, "Телевизор", "192.168.1.30"))
    # wireless
    lap, ph = (420, 95), (540, 140)
    p.append(line(R[0] + 20, R[1] - 22, lap[0] - 30, lap[1] + 8, stroke=GREEN, width=2, dash="5 5"))
    p.append(line(R[0] + 36, R[1] - 8, ph[0] - 16, ph[1] + 2, stroke=GREEN, width=2, dash="5 5"))
    p.append(wifi_arcs(R[0], R[1] - 40, -90))
    p.append(laptop(*lap, "Ноутбук", "192.168.1.23"))
    p.append(phone(*ph, "Смартфон", "192.168.1.24"))
    p.append(text(300, 116, "Wi-Fi", 11, weight="bold", fill=GREEN))
    p.append(home_router(*R, "Роутер", "192.168.1.1"))
    return svg(w, h, "\n".join(p), "Схема домашней сети")


def fig_dns():
    w, h = 600, 250
    C = (80, 125)
    D = (455, 55)
    S = (455, 190)
    p = []
    p.append(computer(*C, "Ваш компьютер"))
    p.append(server(*D))
    p.append(text(D[0] + 28, D[1] + 4, "DNS-сервер", 12, anchor="start"))
    p.append(server(*S))
    p.append(text(S[0] + 28, S[1] - 2, "Веб-сервер", 12, anchor="start"))
    p.append(text(S[0] + 28, S[1] + 13, "203.0.113.45", 10.5, anchor="start", fill=GREY))
    # 1: question
    a = (112, 104, 428, 48)
    p.append(line(*a, stroke=BLUE, width=2, marker="arrow-b"))
    p.append(along(*a, "1. Какой IP-адрес у school.example.ru?", offset=-8, fill=BLUE_DARK))
    # 2: answer
    b = (428, 68, 112, 120)
    p.append(line(*b, stroke=GREEN, width=2, marker="arrow"))
    p.append(along(b[2], b[3], b[0], b[1], "2. Ответ: 203.0.113.45", offset=16, fill=GREEN, weight="bold"))
    # 3: http
    c = (112, 142, 428, 192)
    p.append(line(*c, stroke=ORANGE, width=2, marker="arrow-o"))
    p.append(along(*c, "3. HTTP-запрос страницы к 203.0.113.45", offset=16, fill=ORANGE))
    return svg(w, h, "\n".join(p), "Запрос к DNS")


def main():
    os.makedirs(OUT, exist_ok=True)
    write("cover.svg", fig_cover())
    write("lan-wan.svg", fig_lan_wan())
    write("topology-bus.svg", fig_bus())
    write("topology-ring.svg", fig_ring())
    write("topology-star.svg", fig_star())
    write("topology-mesh.svg", fig_mesh())
    write("osi-tcpip.svg", fig_osi_tcpip())
    write("encapsulation.svg", fig_encapsulation())
    write("ip-packet.svg", fig_ip_packet())
    write("routing.svg", fig_routing())
    write("home-network.svg", fig_home())
    write("dns.svg", fig_dns())


if __name__ == "__main__":
    main()
