#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures, glyphs and icon into resources/pictures/.

Each is drawn twice: "name.ext" at its size, and "name@2x.ext" at twice the size from the same
drawing, for screens of twice the pixel density. The pixel-art glyphs keep their pixels (each
becomes a 2 x 2 block); the lines, the discs and the pictures are drawn finer.

Run with Debian's /usr/bin/python3 (it has PIL: package python3-pil). The results are committed,
so the build never needs this script; run it again after changing a drawing.
"""
import math
import os
import struct

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")
FONTS = "/usr/share/fonts/truetype/paratype"

# The 16 basic colours, in the order of the Windows 16-colour palette.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
OLIVE, GREY, WHITE, BLACK, RED, YELLOW, SILVER = (128, 128, 0), VGA[7], VGA[15], VGA[0], VGA[9], VGA[11], VGA[8]


def nearest(rgb, colours=VGA):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(colours[i], rgb[:3])))


def write_bmp4(path, img):
    """A 4-bit-per-pixel BMP with the 16 basic colours."""
    w, h = img.size
    stride = ((w * 4 + 31) // 32) * 4
    rows = b""
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            i = nearest(img.getpixel((x, y)))
            row[x // 2] |= i << (4 if x % 2 == 0 else 0)
        rows += bytes(row)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(rows), 3780, 3780, 16, 16)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + palette + rows)


def write_ico4(path, img, transparent, colours=VGA):
    """One 32 x 32 entry in the 16 `colours`, with an AND mask where `transparent` says so."""
    w, h = img.size
    stride = ((w * 4 + 31) // 32) * 4
    mstride = ((w + 31) // 32) * 4
    xor = b""
    mask = b""
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        mrow = bytearray(mstride)
        for x in range(w):
            if transparent(x, y):
                mrow[x // 8] |= 0x80 >> (x % 8)
                i = 0
            else:
                i = nearest(img.getpixel((x, y)), colours)
            row[x // 2] |= i << (4 if x % 2 == 0 else 0)
        xor += bytes(row)
        mask += bytes(mrow)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    dib = info + palette + xor + mask
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(dib), 22) + dib)


def disabled_of(normal, size, s=1):
    """The greyed second image: the outline and the dark details in grey over a white shadow.
    At scale s the outline is s pixels thick and the shadow s pixels off, one pixel of the glyph."""
    out = Image.new("RGB", size, OLIVE)
    w, h = size

    def drawn(x, y):
        return 0 <= x < w and 0 <= y < h and normal.getpixel((x, y)) != OLIVE

    def dark(x, y):
        r, g, b = normal.getpixel((x, y))
        return 0.299 * r + 0.587 * g + 0.114 * b < 128

    steps = [(d * dx, d * dy) for d in range(1, s + 1) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
    marked = [[drawn(x, y) and (dark(x, y) or not all(drawn(x + dx, y + dy) for dx, dy in steps))
               for x in range(w)] for y in range(h)]
    for y in range(h):
        for x in range(w):
            if marked[y][x] and x + s < w and y + s < h:
                out.putpixel((x + s, y + s), WHITE)
    for y in range(h):
        for x in range(w):
            if marked[y][x]:
                out.putpixel((x, y), GREY)
    return out


def two_image_glyph(path, normal, s=1):
    w, h = normal.size
    sheet = Image.new("RGB", (2 * w, h), OLIVE)
    sheet.paste(normal, (0, 0))
    sheet.paste(disabled_of(normal, (w, h), s), (w, 0))
    sheet.putpixel((0, h - 1), OLIVE)  # the transparent colour is the bottom-left pixel's
    write_bmp4(path, sheet)


def double(path):
    """The name of the drawing for twice the pixel density: "name@2x.ext"."""
    stem, ext = os.path.splitext(path)
    return stem + "@2x" + ext


def block(img, x, y, colour, s):
    """One pixel of a pixel-art drawing: an s x s block at scale s."""
    for dy in range(s):
        for dx in range(s):
            img.putpixel((x * s + dx, y * s + dy), colour)


def at(points, s):
    """Pixel coordinates of a drawing at scale s: the centre of each pixel stays its centre."""
    return [(x * s + (s - 1) / 2, y * s + (s - 1) / 2) for x, y in points]


def question_glyph(s=1):
    n = 16 * s
    c = (n - 1) / 2
    g = Image.new("RGB", (n, n), OLIVE)
    for y in range(n):
        for x in range(n):
            # The disc's edge follows the circle at every scale; its dither keeps the glyph's pixels.
            if (x - c) ** 2 + (y - c) ** 2 <= (7.4 * s) ** 2:
                g.putpixel((x, y), YELLOW if (x // s + y // s) % 2 == 0 else WHITE)
    mark = ["..RRRR..", ".RR..RR.", ".....RR.", "....RR..", "...RR...", "...RR...", "........", "...RR..."]
    for dy, line in enumerate(mark):
        for dx, ch in enumerate(line):
            if ch == "R":
                block(g, 4 + dx, 4 + dy, RED, s)
    return g


def keyboard_glyph(s=1):
    # A keyboard slanting away from the eye, rows of white keys in black, its cable at the back.
    art = [
        "...........##...",
        "..........#..#..",
        "..........#.....",
        "...........#....",
        "....##########..",
        "...#ww#ww#ww#w#.",
        "...#ww#ww#ww#w#.",
        "..#############.",
        "..#ww#ww#ww#ww#.",
        "..#ww#ww#ww#ww#.",
        ".##############.",
        ".#wwwwwwwwww#ww#",
        ".#wwwwwwwwww#ww#",
        "################",
        "................",
        "................",
    ]
    g = Image.new("RGB", (16 * s, 16 * s), OLIVE)
    for y, row in enumerate(art):
        for x, c in enumerate(row):
            if c != ".":
                block(g, x, y, BLACK if c == "#" else WHITE, s)
    return g


def check_glyph(s=1):
    g = Image.new("RGB", (18 * s, 18 * s), OLIVE)
    d = ImageDraw.Draw(g)
    d.line(at([(3, 9), (7, 13), (15, 4)], s), fill=(0, 128, 0), width=3 * s)
    return g


def cross_glyph(s=1):
    g = Image.new("RGB", (18 * s, 18 * s), OLIVE)
    d = ImageDraw.Draw(g)
    d.line(at([(4, 4), (13, 13)], s), fill=(128, 0, 0), width=3 * s)
    d.line(at([(13, 4), (4, 13)], s), fill=(128, 0, 0), width=3 * s)
    d.line(at([(4, 4), (13, 13)], s), fill=RED, width=s)
    d.line(at([(13, 4), (4, 13)], s), fill=RED, width=s)
    return g


def icon():
    """The window's icon, from the same drawing as the desktop's (icons/org.velt.Quiz.svg, rendered
    at 32 pixels by make_icons.sh): one 32 x 32 image in 16 colours with a transparency mask."""
    drawing = Image.open(os.path.join(os.path.dirname(HERE), "icons", "32x32", "org.velt.Quiz.png")).convert("RGBA")
    opaque = [[drawing.getpixel((x, y))[3] >= 128 for x in range(32)] for y in range(32)]
    flat = Image.new("RGB", (32, 32), WHITE)
    flat.paste(drawing, mask=drawing.split()[3])
    # The 16 colours chosen for this picture: 13 for the plate's blues and the stone's whites,
    # which cover most of it, and the flame's three, which would otherwise be lost among them.
    flame = [(216, 49, 28), (255, 122, 47), (255, 212, 59)]
    reduced = flat.quantize(colors=13, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = reduced.getpalette()[:39]
    palette += [0] * (39 - len(palette))
    colours = [tuple(palette[3 * k:3 * k + 3]) for k in range(13)] + flame
    write_ico4(os.path.join(HERE, "icon.ico"), flat, lambda x, y: not opaque[y][x], colours)


def banner():
    scale = 3  # drawn at three times the size and reduced: smooth edges at either density
    w, h = 640 * scale, 110 * scale
    img = Image.new("L", (w, h), 255)
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(os.path.join(FONTS, "PTS75F.ttf"), 37 * scale)
    for i, line in enumerate(["ОБРАЗОВАТЕЛЬНЫЙ ЦЕНТР «ВЕЛТ»", "ГИМНАЗИЯ «СОЛВАНТО»"]):
        box = d.textbbox((0, 0), line, font=font)
        x = (w - (box[2] - box[0])) // 2 - box[0]
        d.text((x, (8 + i * 50) * scale), line, font=font, fill=0)
    for size, name in (((640, 110), "banner.jpg"), ((1280, 220), "banner@2x.jpg")):
        img.resize(size, Image.LANCZOS).save(os.path.join(HERE, name), quality=90, progressive=False,
                                             optimize=False)


def emblem():
    scale = 3
    w, h = 300 * scale, 301 * scale
    cx, cy = w / 2, h / 2
    img = Image.new("RGB", (w, h), (255, 255, 255))
    d = ImageDraw.Draw(img)
    r_out = 146 * scale
    # Toothed outer ring.
    teeth = 48
    pts = []
    for k in range(teeth * 2):
        a = math.pi * k / teeth
        r = r_out if k % 2 == 0 else r_out - 8 * scale
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=(0, 0, 0))
    d.ellipse([cx - 134 * scale, cy - 134 * scale, cx + 134 * scale, cy + 134 * scale], fill=(255, 255, 255))
    d.ellipse([cx - 128 * scale, cy - 128 * scale, cx + 128 * scale, cy + 128 * scale], outline=(0, 0, 0),
              width=3 * scale)
    d.ellipse([cx - 96 * scale, cy - 96 * scale, cx + 96 * scale, cy + 96 * scale], outline=(0, 0, 0),
              width=2 * scale)
    # Lettering around the rim.
    font = ImageFont.truetype(os.path.join(FONTS, "PTS75F.ttf"), 22 * scale)
    rim = "ОБРАЗОВАТЕЛЬНЫЙ ЦЕНТР ВЕЛТ • ГИМНАЗИЯ СОЛВАНТО • "
    for i, ch in enumerate(rim):
        a = -math.pi / 2 + 2 * math.pi * i / len(rim)
        glyph = Image.new("L", (30 * scale, 30 * scale), 0)
        ImageDraw.Draw(glyph).text((6 * scale, 2 * scale), ch, font=font, fill=255)
        glyph = glyph.rotate(-math.degrees(a) - 90, resample=Image.BICUBIC)
        r = 112 * scale
        x, y = cx + r * math.cos(a) - 15 * scale, cy + r * math.sin(a) - 15 * scale
        img.paste((0, 0, 0), (int(x), int(y)), glyph)
    # A bird with spread wings.
    bird = [(0, -40), (14, -52), (40, -66), (72, -64), (44, -48), (62, -46), (30, -30), (10, -22), (6, 4),
            (0, 12), (-6, 4), (-10, -22), (-30, -30), (-62, -46), (-44, -48), (-72, -64), (-40, -66), (-14, -52)]
    d.polygon([(cx + x * scale, cy + (y + 6) * scale) for x, y in bird], fill=(0, 0, 0))
    d.ellipse([cx - 7 * scale, cy - 50 * scale, cx + 7 * scale, cy - 36 * scale], fill=(0, 0, 0))
    # Lettering across the middle, then a scroll below.
    mid = ImageFont.truetype(os.path.join(FONTS, "PTS75F.ttf"), 30 * scale)
    box = d.textbbox((0, 0), "ВЕЛТ", font=mid)
    d.text((cx - (box[2] - box[0]) / 2 - box[0], cy + 22 * scale), "ВЕЛТ", font=mid, fill=(0, 0, 0))
    d.polygon([(cx - 70 * scale, cy + 62 * scale), (cx + 70 * scale, cy + 62 * scale),
               (cx + 60 * scale, cy + 72 * scale), (cx + 70 * scale, cy + 82 * scale),
               (cx - 70 * scale, cy + 82 * scale), (cx - 60 * scale, cy + 72 * scale)],
              fill=(255, 255, 255), outline=(0, 0, 0), width=2 * scale)
    small = ImageFont.truetype(os.path.join(FONTS, "PTS55F.ttf"), 13 * scale)
    box = d.textbbox((0, 0), "ЗНАНИЕ — СИЛА", font=small)
    d.text((cx - (box[2] - box[0]) / 2 - box[0], cy + 64 * scale), "ЗНАНИЕ — СИЛА", font=small, fill=(0, 0, 0))
    for size, name in (((300, 301), "emblem.jpg"), ((600, 602), "emblem@2x.jpg")):
        img.resize(size, Image.LANCZOS).save(os.path.join(HERE, name), quality=90, progressive=False,
                                             optimize=False, subsampling=2)


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, drawing in (("question.bmp", question_glyph), ("keyboard.bmp", keyboard_glyph),
                          ("ok.bmp", check_glyph), ("cancel.bmp", cross_glyph)):
        for s in (1, 2):
            path = os.path.join(HERE, name)
            two_image_glyph(path if s == 1 else double(path), drawing(s), s)
    icon()
    banner()
    emblem()
