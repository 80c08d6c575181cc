#!/usr/bin/python3
"""Pictures built into the executable (res/icons, res/bitmaps): the program icon, the default
portrait, the face-button icon, the clock digits, the default portrait bitmap and the protect-password
picture. Their resource types and ids are listed in tools/art/assets.tsv."""

import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402


def program_icon(size):
    big, s = A.supersample(size, size)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0, 0, size * s - 1, size * s - 1), size * s // 5, fill=A.FELT + (255,),
                        outline=A.WOOD_DARK + (255,), width=max(1, size // 16) * s)
    # Two fanned cards.
    cw, ch = size * 0.34, size * 0.5
    for i, (dx, colour) in enumerate(((-0.13, A.BLACK), (0.13, A.RED))):
        card = Image.new("RGBA", (int(cw * s), int(ch * s)), (0, 0, 0, 0))
        cd = ImageDraw.Draw(card)
        cd.rounded_rectangle((0, 0, card.width - 1, card.height - 1), int(size * 0.06 * s), fill=(255, 252, 244, 255),
                             outline=(90, 80, 70, 255), width=max(1, s // 2))
        A.draw_centered(cd, (0, 0, card.width, card.height), "\u2660" if i == 0 else "\u2665",
                        A.font(A.SANS, int(cw * s * 0.8)), colour)
        card = card.rotate(-18 if i else 18, resample=Image.BICUBIC, expand=True)
        big.alpha_composite(card, (int((size / 2 + dx * size) * s - card.width / 2), int(size * 0.5 * s - card.height / 2)))
    return A.shrink(big, size, size)


def portrait_figure(size, body, skin, hair, back, key=None):
    """A head-and-shoulders figure; with a key colour the background is that colour exactly."""
    big, s = A.supersample(size, size)
    d = ImageDraw.Draw(big)
    e = size * s
    if key is None:
        d.rounded_rectangle((0, 0, e - 1, e - 1), e // 6, fill=back + (255,))
    d.ellipse((e * 0.12, e * 0.62, e * 0.88, e * 1.3), fill=body + (255,))
    d.ellipse((e * 0.3, e * 0.18, e * 0.7, e * 0.62), fill=skin + (255,))
    d.chord((e * 0.28, e * 0.12, e * 0.72, e * 0.5), 180, 360, fill=hair + (255,))
    img = A.shrink(big, size, size)
    if key is not None:
        return A.flatten_keyed(img, key, back)
    return img


def clock_digits():
    """Eleven 13x23 glyphs, 0-9 and a minus sign, yellow on the green key."""
    strip = Image.new("RGBA", (143, 23), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    fnt = A.font(A.SANS_COND_BOLD, 22)
    for k, ch in enumerate("0123456789-"):
        if ch == "-":
            d.rectangle((13 * k + 2, 10, 13 * k + 10, 13), fill=(255, 230, 0, 255))
        else:
            A.draw_centered(d, (13 * k, 0, 13 * k + 13, 23), ch, fnt, (255, 230, 0))
    # Anti-aliased edges would blend with the key; matte them on the dark plate colour instead.
    return A.flatten_keyed(strip, A.GREEN_KEY, (60, 40, 10))


def protect_picture():
    size = 48
    big, s = A.supersample(size, size)
    d = ImageDraw.Draw(big)
    e = size * s
    d.rounded_rectangle((0, 0, e - 1, e - 1), 6 * s, fill=(240, 236, 226, 255))
    d.arc((e * 0.3, e * 0.12, e * 0.7, e * 0.58), 180, 360, fill=(120, 120, 130, 255), width=4 * s)
    d.line((e * 0.3, e * 0.35, e * 0.3, e * 0.5), fill=(120, 120, 130, 255), width=4 * s)
    d.line((e * 0.7, e * 0.35, e * 0.7, e * 0.5), fill=(120, 120, 130, 255), width=4 * s)
    d.rounded_rectangle((e * 0.2, e * 0.45, e * 0.8, e * 0.9), 4 * s, fill=(214, 160, 30, 255), outline=(120, 80, 0, 255), width=s)
    d.ellipse((e * 0.45, e * 0.58, e * 0.55, e * 0.68), fill=(60, 30, 0, 255))
    d.rectangle((e * 0.48, e * 0.64, e * 0.52, e * 0.8), fill=(60, 30, 0, 255))
    return A.shrink(big, size, size).convert("RGB")


def face_button_icon():
    size = 16
    big, s = A.supersample(size, size)
    d = ImageDraw.Draw(big)
    e = size * s
    d.ellipse((s, s, e - s, e - s), fill=(255, 210, 60, 255), outline=(150, 90, 0, 255), width=s)
    d.ellipse((e * 0.3, e * 0.3, e * 0.42, e * 0.45), fill=(60, 30, 0, 255))
    d.ellipse((e * 0.58, e * 0.3, e * 0.7, e * 0.45), fill=(60, 30, 0, 255))
    d.arc((e * 0.25, e * 0.35, e * 0.75, e * 0.78), 20, 160, fill=(120, 40, 0, 255), width=s + s // 2)
    return A.shrink(big, size, size)


def main():
    A.save_ico([program_icon(n) for n in (16, 32, 48)], os.path.join(A.RES, "icons", "vrak.ico"))
    default = dict(body=(90, 110, 140), skin=(240, 204, 170), hair=(60, 40, 30), back=(200, 206, 214))
    A.save_ico([portrait_figure(n, **default) for n in (16, 32)], os.path.join(A.RES, "icons", "portrait.ico"))
    A.save_ico([face_button_icon()], os.path.join(A.RES, "icons", "face.ico"))
    A.save_bmp(clock_digits(), os.path.join(A.RES, "bitmaps", "clock_digits.bmp"))
    A.save_bmp(portrait_figure(32, **default).convert("RGB"), os.path.join(A.RES, "bitmaps", "default_portrait.bmp"))
    A.save_bmp(protect_picture(), os.path.join(A.RES, "bitmaps", "protect_pwd.bmp"))


if __name__ == "__main__":
    main()
