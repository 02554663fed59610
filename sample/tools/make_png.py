#!/usr/bin/env python3
"""Draws the raster pictures of the sample textbook:

  sample/pictures/open.png, closed.png, leaf.png  16x16 tree state pictures
  sample/pictures/banner.png                      180x40 picture row
  sample/tests/pictures/star.png, bus.png, home.png  160x100 test pictures

Needs Pillow (Debian: apt-get install python3-pil) and the DejaVu fonts
(fonts-dejavu).  Run:  python3 sample/tools/make_png.py
The pictures are committed, so the build never runs this script.
"""

import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.normpath(os.path.join(HERE, ".."))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

BLUE = (47, 95, 143, 255)
BLUE_DARK = (28, 63, 99, 255)
BLUE_FILL = (126, 167, 209, 255)
BLUE_TAB = (104, 147, 192, 255)
BLUE_LIGHT = (190, 214, 238, 255)
BLUE_PALE = (232, 240, 248, 255)
WHITE = (255, 255, 255, 255)
GREY = (91, 107, 122, 255)
GREEN = (79, 138, 79, 255)
ORANGE = (208, 128, 46, 255)

S = 8  # supersampling factor for the 16x16 pictures


def save(img, *parts):
    path = os.path.join(SAMPLE, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    print("wrote", os.path.relpath(path, os.path.dirname(SAMPLE)))


def box(d, x0, y0, x1, y1, fill, outline=None, r=0):
    """A rectangle in 16x16 pixel units, drawn on the supersampled canvas."""
    xy = (x0 * S, y0 * S, x1 * S - 1, y1 * S - 1)
    if r:
        d.rounded_rectangle(xy, radius=r * S, fill=fill, outline=outline, width=S if outline else 0)
    else:
        d.rectangle(xy, fill=fill, outline=outline, width=S if outline else 0)


def small(draw_fn):
    big = Image.new("RGBA", (16 * S, 16 * S), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big))
    return big.resize((16, 16), Image.BOX)


def folder_closed(d):
    box(d, 1, 2, 8, 5, BLUE_TAB, BLUE, r=1)        # tab
    box(d, 1, 4, 15, 14, BLUE_FILL, BLUE, r=1)     # body
    box(d, 2, 5, 14, 6, BLUE_LIGHT)                # highlight under the edge


def folder_open(d):
    box(d, 1, 2, 8, 5, BLUE_TAB, BLUE, r=1)
    box(d, 1, 4, 14, 14, BLUE_TAB, BLUE, r=1)
    box(d, 3, 5, 12, 8, WHITE)                     # a sheet inside
    # the front flap, tilted toward the viewer
    flap = [(3.5 * S, 7 * S), (15.5 * S - 1, 7 * S), (13 * S, 14 * S - 1), (1 * S, 14 * S - 1)]
    d.polygon(flap, fill=BLUE_LIGHT, outline=BLUE, width=S)


def page_leaf(d):
    pts = [(3 * S, 1 * S), (10 * S, 1 * S), (13 * S - 1, 4 * S), (13 * S - 1, 15 * S - 1), (3 * S, 15 * S - 1)]
    d.polygon(pts, fill=WHITE, outline=BLUE, width=S)
    d.polygon([(10 * S, 1 * S), (10 * S, 4 * S + S - 1), (13 * S - 1, 4 * S + S - 1)], fill=BLUE_LIGHT, outline=BLUE, width=S)
    for y in (7, 9, 11):
        box(d, 5, y, 11, y + 1, BLUE_FILL)
    box(d, 5, 13, 9, 14, BLUE_FILL)


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def banner():
    k = 4
    w, h = 180, 40
    img = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # vertical gradient in a rounded frame
    grad = Image.new("RGBA", (w * k, h * k))
    gd = ImageDraw.Draw(grad)
    top, bottom = (63, 118, 172), (33, 74, 117)
    for y in range(h * k):
        t = y / (h * k - 1)
        c = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        gd.line([(0, y), (w * k, y)], fill=c)
    mask = Image.new("L", (w * k, h * k), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w * k - 1, h * k - 1), radius=6 * k, fill=255)
    img.paste(grad, (0, 0), mask)
    # a small network glyph on the left
    nodes = [(14, 11), (30, 20), (14, 29), (30, 8)]
    for a, b in ((0, 1), (1, 2), (0, 2), (1, 3)):
        d.line([(nodes[a][0] * k, nodes[a][1] * k), (nodes[b][0] * k, nodes[b][1] * k)],
               fill=(190, 214, 238, 255), width=2 * k)
    for i, (x, y) in enumerate(nodes):
        r = 4 if i == 1 else 3
        d.ellipse(((x - r) * k, (y - r) * k, (x + r) * k, (y + r) * k),
                  fill=(255, 214, 140, 255) if i == 1 else WHITE)
    f = font("DejaVuSans-Bold.ttf", 14 * k)
    d.text((43 * k, 19 * k), "Проверьте себя", font=f, fill=WHITE, anchor="lm")
    d.line([(43 * k, 30 * k), (166 * k, 30 * k)], fill=(255, 214, 140, 255), width=k)
    return img.resize((w, h), Image.LANCZOS)


# ---------------------------------------------------------------- test pictures

K = 4  # supersampling for the 160x100 pictures


def canvas():
    img = Image.new("RGB", (160 * K, 100 * K), (255, 255, 255))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, 160 * K - 1, 100 * K - 1), outline=(200, 210, 222), width=K)
    return img, d


def pc(d, cx, cy):
    """A 20x16 computer glyph centred at (cx, cy)."""
    x0, y0 = (cx - 10) * K, (cy - 8) * K
    d.rounded_rectangle((x0, y0, x0 + 20 * K, y0 + 13 * K), radius=K, fill=(255, 255, 255), outline=BLUE_DARK[:3], width=int(1.5 * K))
    d.rectangle((x0 + 3 * K, y0 + 3 * K, x0 + 17 * K, y0 + 10 * K), fill=BLUE_PALE[:3])
    d.rectangle((cx * K - 2 * K, y0 + 13 * K, cx * K + 2 * K, y0 + 15 * K), fill=BLUE_DARK[:3])
    d.rectangle((cx * K - 6 * K, y0 + 15 * K, cx * K + 6 * K, y0 + 16 * K + K // 2), fill=BLUE_DARK[:3])


def wire(d, x1, y1, x2, y2, colour=BLUE_DARK, width=1.5):
    d.line([(x1 * K, y1 * K), (x2 * K, y2 * K)], fill=colour[:3], width=int(width * K))


def dashed(d, x1, y1, x2, y2, dash=3.0, gap=2.5):
    length = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5
    ux, uy = (x2 - x1) / length, (y2 - y1) / length
    t = 0.0
    while t < length:
        e = min(t + dash, length)
        d.line([((x1 + ux * t) * K, (y1 + uy * t) * K), ((x1 + ux * e) * K, (y1 + uy * e) * K)],
               fill=GREEN[:3], width=int(1.3 * K))
        t = e + gap


def finish(img):
    return img.resize((160, 100), Image.LANCZOS)


def star_picture():
    img, d = canvas()
    cx, cy = 80, 50
    spots = [(30, 22), (80, 16), (130, 22), (30, 78), (80, 84), (130, 78)]
    for x, y in spots:
        wire(d, cx, cy, x, y)
    # central switch
    d.rounded_rectangle(((cx - 17) * K, (cy - 6) * K, (cx + 17) * K, (cy + 6) * K), radius=2 * K,
                        fill=BLUE[:3], outline=BLUE_DARK[:3], width=K)
    for i in range(5):
        x = cx - 13 + i * 6
        d.rectangle((x * K, (cy - 2) * K, (x + 3) * K, (cy + 2) * K), fill=(255, 255, 255))
    for x, y in spots:
        pc(d, x, y)
    return finish(img)


def bus_picture():
    img, d = canvas()
    y = 50
    wire(d, 12, y, 148, y, width=2.5)
    for x in (8, 148):
        d.rectangle((x * K, (y - 5) * K, (x + 4) * K, (y + 5) * K), fill=GREY[:3])
    for i, x in enumerate((30, 60, 90, 120)):
        if i % 2 == 0:
            wire(d, x, y, x, 30)
            pc(d, x, 22)
        else:
            wire(d, x, y, x, 70)
            pc(d, x, 78)
    return finish(img)


def home_picture():
    img, d = canvas()
    # cloud "internet" at the top left
    for (x, y, r) in ((20, 22, 9), (31, 16, 10), (42, 22, 9), (31, 25, 8)):
        d.ellipse(((x - r) * K, (y - r) * K, (x + r) * K, (y + r) * K), fill=BLUE_PALE[:3])
    f = font("DejaVuSans-Bold.ttf", 7 * K)
    d.text((31 * K, 22 * K), "WAN", font=f, fill=BLUE_DARK[:3], anchor="mm")
    # router in the middle
    rx, ry = 72, 55
    wire(d, 36, 30, rx - 12, ry - 2, colour=BLUE, width=2)
    wire(d, rx + 12, ry + 2, 128, 78)                      # cable to the PC
    for (x, y) in ((125, 26), (131, 50)):                  # Wi-Fi links, dashed
        dashed(d, rx + 10, ry - 6, x, y)
    d.line([((rx - 7) * K, (ry - 5) * K), ((rx - 10) * K, (ry - 14) * K)], fill=BLUE_DARK[:3], width=2 * K)
    d.line([((rx + 7) * K, (ry - 5) * K), ((rx + 10) * K, (ry - 14) * K)], fill=BLUE_DARK[:3], width=2 * K)
    d.rounded_rectangle(((rx - 16) * K, (ry - 6) * K, (rx + 16) * K, (ry + 6) * K), radius=3 * K,
                        fill=BLUE[:3], outline=BLUE_DARK[:3], width=K)
    for i in range(4):
        x = rx - 9 + i * 6
        d.ellipse(((x - 1.3) * K, (ry - 1.3) * K, (x + 1.3) * K, (ry + 1.3) * K), fill=(159, 224, 159))
    # laptop top right
    lx, ly = 136, 22
    d.rounded_rectangle(((lx - 9) * K, (ly - 7) * K, (lx + 9) * K, (ly + 5) * K), radius=K,
                        fill=(255, 255, 255), outline=BLUE_DARK[:3], width=int(1.5 * K))
    d.polygon([((lx - 12) * K, (ly + 5) * K), ((lx + 12) * K, (ly + 5) * K),
               ((lx + 10) * K, (ly + 8) * K), ((lx - 10) * K, (ly + 8) * K)], fill=BLUE_DARK[:3])
    # phone middle right
    px, py = 138, 50
    d.rounded_rectangle(((px - 5) * K, (py - 9) * K, (px + 5) * K, (py + 9) * K), radius=int(1.5 * K),
                        fill=(255, 255, 255), outline=BLUE_DARK[:3], width=int(1.5 * K))
    pc(d, 138, 80)
    f2 = font("DejaVuSans.ttf", 7 * K)
    d.text((rx * K, (ry + 14) * K), "роутер", font=f2, fill=GREY[:3], anchor="mm")
    return finish(img)


def main():
    save(small(folder_open), "pictures", "open.png")
    save(small(folder_closed), "pictures", "closed.png")
    save(small(page_leaf), "pictures", "leaf.png")
    save(banner(), "pictures", "banner.png")
    save(star_picture(), "tests", "pictures", "star.png")
    save(bus_picture(), "tests", "pictures", "bus.png")
    save(home_picture(), "tests", "pictures", "home.png")


if __name__ == "__main__":
    main()
