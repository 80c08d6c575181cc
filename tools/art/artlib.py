"""Shared drawing helpers of the art scripts: fonts, colours, and writers that give the same bytes
on every run (no timestamps, no text chunks, fixed palettes)."""

import os
import struct

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SKIN = os.path.join(ROOT, "skins", "skin1")
RES = os.path.join(ROOT, "res")
HALL_SHARE = os.path.join(ROOT, "tools", "hall", "share")

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SANS_COND_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"

# The one look: a green cloth, warm wooden plates, gold and cream lettering.
FELT = (24, 104, 56)
FELT_DARK = (14, 72, 38)
FELT_LIGHT = (40, 132, 74)
WOOD = (176, 118, 62)
WOOD_DARK = (104, 60, 28)
WOOD_LIGHT = (222, 172, 106)
CREAM = (255, 244, 214)
GOLD = (255, 210, 90)
INK = (40, 24, 12)
RED = (200, 24, 30)
BLACK = (20, 20, 24)

MAGENTA = (255, 0, 255)
GREEN_KEY = (0, 255, 0)

_font_cache = {}


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def cjk(size):
    return font(CJK_FONT, size)


def out_path(*parts):
    path = os.path.join(*parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def text_size(draw, text, fnt):
    box = draw.textbbox((0, 0), text, font=fnt)
    return box[2] - box[0], box[3] - box[1], box[0], box[1]


def draw_centered(draw, box, text, fnt, fill, stroke=0, stroke_fill=None):
    """Draws text centred in box (left, top, right, bottom) by its ink extent."""
    w, h, ox, oy = text_size(draw, text, fnt)
    x = box[0] + (box[2] - box[0] - w) / 2 - ox
    y = box[1] + (box[3] - box[1] - h) / 2 - oy
    draw.text((x, y), text, font=fnt, fill=fill, stroke_width=stroke, stroke_fill=stroke_fill)


def supersample(w, h, scale=4, mode="RGBA", fill=(0, 0, 0, 0)):
    return Image.new(mode, (w * scale, h * scale), fill), scale


def shrink(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def vertical_gradient(w, h, top, bottom, mode="RGB"):
    img = Image.new(mode, (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3))
        if mode == "RGBA":
            c = c + (255,)
        for x in range(w):
            px[x, y] = c
    return img


def wood_texture(w, h, seed, horizontal=True):
    """Wood grain: bands of slowly varying tone with a few darker grain lines, from a fixed seed."""
    import random
    rng = random.Random(seed)
    length = w if horizontal else h
    across = h if horizontal else w
    phases = [rng.uniform(0, 6.283) for _ in range(4)]
    img = Image.new("RGB", (w, h))
    px = img.load()
    import math
    grains = sorted(rng.uniform(0, across) for _ in range(max(2, across // 5)))
    for a in range(across):
        for l in range(length):
            wave = math.sin(l / 23.0 + phases[0] + a / 7.0) * 0.5 + math.sin(l / 61.0 + phases[1]) * 0.5
            tone = 0.55 + 0.18 * wave + 0.12 * math.sin(a / 3.1 + phases[2] + math.sin(l / 40.0 + phases[3]))
            for g in grains:
                d = abs(a - g - 1.5 * math.sin(l / 30.0 + g))
                if d < 0.8:
                    tone -= 0.18 * (0.8 - d)
            tone = max(0.0, min(1.0, tone))
            c = tuple(int(WOOD_DARK[i] + (WOOD_LIGHT[i] - WOOD_DARK[i]) * tone) for i in range(3))
            if horizontal:
                px[l, a] = c
            else:
                px[a, l] = c
    return img


def felt_texture(w, h, seed, base=FELT, spread=7):
    import random
    rng = random.Random(seed)
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            n = rng.randint(-spread, spread)
            px[x, y] = tuple(max(0, min(255, base[i] + n + (1 if i == 1 else 0) * n // 2)) for i in range(3))
    return img


def flatten_keyed(rgba, key, matte):
    """Turns an RGBA picture into RGB on a key colour: pixels less than half covered become the key,
    the others are blended over the matte (the colour the picture is usually seen on). No opaque
    pixel is left equal to the key by accident."""
    rgba = rgba.convert("RGBA")
    out = Image.new("RGB", rgba.size, key)
    src = rgba.load()
    dst = out.load()
    for y in range(rgba.size[1]):
        for x in range(rgba.size[0]):
            r, g, b, a = src[x, y]
            if a < 128:
                continue
            t = a / 255.0
            c = tuple(int(round([r, g, b][i] * t + matte[i] * (1 - t))) for i in range(3))
            if c == tuple(key):
                c = (c[0], c[1] ^ 1, c[2])
            dst[x, y] = c
    return out


def _exact_palette(img):
    """A palette image with exactly the picture's colours, or None when it has more than 256."""
    rgba = img.convert("RGBA")
    colours = rgba.getcolors(256)
    if colours is None:
        return None
    colours = sorted(c for _, c in colours)
    index = {c: i for i, c in enumerate(colours)}
    pal = Image.new("P", rgba.size)
    pal.putdata([index[c] for c in rgba.getdata()])
    flat = []
    for c in colours:
        flat.extend(c[:3])
    pal.putpalette(flat)
    if any(c[3] != 255 for c in colours):
        pal.info["transparency"] = bytes(c[3] for c in colours)
    return pal


def save_png(img, path):
    """Optimised PNG without metadata; a palette when the colours fit in 256."""
    path = out_path(path)
    if img.mode == "RGBA" and all(a == 255 for a in img.getchannel("A").getdata()):
        img = img.convert("RGB")
    pal = _exact_palette(img)
    if pal is not None:
        kwargs = {}
        if "transparency" in pal.info:
            kwargs["transparency"] = pal.info["transparency"]
        pal.save(path, "PNG", optimize=True, **kwargs)
    else:
        img.save(path, "PNG", optimize=True)
    return path


def save_bmp(img, path):
    """Uncompressed 24-bit bottom-up BMP with the plain 40-byte info header."""
    path = out_path(path)
    rgb = img.convert("RGB")
    w, h = rgb.size
    stride = (w * 3 + 3) & ~3
    rows = []
    px = rgb.load()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = px[x, y]
            row += bytes((b, g, r))
        row += b"\0" * (stride - w * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)
    return path


def save_ico(images, path):
    """Classic icon file: one 32-bit BGRA DIB with an AND mask per size (no PNG entries)."""
    path = out_path(path)
    entries = []
    blobs = []
    for img in images:
        rgba = img.convert("RGBA")
        w, h = rgba.size
        px = rgba.load()
        xor = bytearray()
        mask = bytearray()
        mask_stride = ((w + 31) // 32) * 4
        for y in range(h - 1, -1, -1):
            bits = bytearray(mask_stride)
            for x in range(w):
                r, g, b, a = px[x, y]
                xor += bytes((b, g, r, a))
                if a < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        blob = info + bytes(xor) + bytes(mask)
        entries.append((w, h, blob))
        blobs.append(blob)
    offset = 6 + 16 * len(entries)
    out = struct.pack("<HHH", 0, 1, len(entries))
    for w, h, blob in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    out += b"".join(blobs)
    with open(path, "wb") as f:
        f.write(out)
    return path


def rounded_panel(w, h, radius, fill, outline=None, width=1, scale=4):
    """An anti-aliased rounded rectangle on transparency, drawn large and shrunk."""
    img, s = supersample(w, h, scale)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), radius * s, fill=fill,
                        outline=outline, width=width * s if outline else 0)
    return shrink(img, w, h)


def wooden_panel(w, h, radius, seed, horizontal=True, border=WOOD_DARK):
    """A wooden plate with a dark rim and a light bevel on transparency."""
    tex = wood_texture(w, h, seed, horizontal).convert("RGBA")
    mask_img, s = supersample(w, h, 4, "L", 0)
    d = ImageDraw.Draw(mask_img)
    d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), radius * s, fill=255)
    mask = shrink(mask_img, w, h)
    panel = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    panel.paste(tex, (0, 0), mask)
    rim, s = supersample(w, h, 4)
    d = ImageDraw.Draw(rim)
    d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), radius * s, outline=border + (255,), width=s + s // 2)
    d.rounded_rectangle((2 * s, 2 * s, w * s - 1 - 2 * s, h * s - 1 - 2 * s), max(1, radius - 2) * s,
                        outline=WOOD_LIGHT + (150,), width=s)
    return Image.alpha_composite(panel, shrink(rim, w, h))
