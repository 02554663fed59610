#!/usr/bin/python3
"""What the program itself shows on a desktop: the floating navigation buttons
drawn over the page, the page showing through around them rather than black.

Runs the program (the command line given) and reads the screen with xwd.
Needs the desktop that autotests/desktop-session provides.
"""
import struct
import subprocess
import sys
import time


def screen():
    """The whole screen: width, height and a function giving a pixel's RGB."""
    data = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    if bits_per_pixel not in (24, 32):
        sys.exit("unexpected screen format: %d bits a pixel" % bits_per_pixel)
    pixels = data[header_size + 12 * ncolors:]
    step = bits_per_pixel // 8

    def rgb(x, y):
        at = y * bytes_per_line + step * x
        value = int.from_bytes(pixels[at:at + step], "little" if byte_order == 0 else "big")
        return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF

    return width, height, rgb


def window(name, seconds=30):
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", name],
                           capture_output=True, text=True, timeout=seconds)
    ids = found.stdout.split()
    if not ids:
        return None
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[0]],
                           capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def main():
    program = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        box = window("^Навигация$")
        if box is None:
            print("FAIL  the navigation buttons never showed")
            return 1
        time.sleep(4)  # the page is drawn beneath them meanwhile
        x0, y0, w, h = box
        _, _, rgb = screen()
        black = sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if max(rgb(x, y)) < 24)
        share = black / float(w * h)
        ok = share < 0.1
        print(("ok    " if ok else "FAIL  ") + "navigation buttons at %dx%d+%d+%d: %d%% black" % (w, h, x0, y0, share * 100))
        return 0 if ok else 1
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()


if __name__ == "__main__":
    sys.exit(main())
