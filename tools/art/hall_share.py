#!/usr/bin/python3
"""The stand-in hall's shared folder: player portraits (Image/portrait/<n>_0.bmp, 32x32 on the
mask colour RGB 0,128,128), chat faces (Image/face/<n>.bmp, 20x20 on white, with face.ini [Remark]
tooltips; face 0 is the system-notice picture and gets no button)."""

import colorsys
import os
import random
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
from resources import portrait_figure  # noqa: E402

PORTRAITS = 107  # the robots' placeholders draw numbers below 107
PORTRAIT_KEY = (0, 128, 128)
FACE_KEY = (255, 255, 255)

# Face number -> (remark, eye style, mouth style, colour tweak).
FACES = [
    ("微笑", "dot", "smile"), ("大笑", "arc", "laugh"), ("害羞", "dot", "shy"), ("难过", "dot", "sad"),
    ("哭泣", "tear", "sad"), ("生气", "angry", "flat"), ("惊讶", "round", "o"), ("得意", "wink", "smile"),
    ("酷", "glasses", "smile"), ("睡觉", "closed", "flat"), ("疑问", "dot", "flat"), ("晕", "spiral", "o"),
    ("鼓掌", "arc", "laugh"), ("加油", "angry", "smile"), ("再见", "wink", "laugh"), ("抱歉", "closed", "sad"),
    ("偷笑", "closed", "smile"), ("发呆", "round", "flat"), ("汗", "dot", "flat"), ("赞", "arc", "smile"),
    ("调皮", "wink", "tongue"), ("委屈", "tear", "flat"), ("憨笑", "closed", "laugh"), ("冷漠", "flat", "flat"),
    ("色", "heart", "smile"), ("惊恐", "round", "sad"), ("思考", "dot", "o"), ("无语", "flat", "flat"),
    ("亲亲", "closed", "o"), ("坏笑", "angry", "smile"), ("可怜", "round", "sad"), ("吐舌", "dot", "tongue"),
    ("奋斗", "angry", "flat"), ("闭嘴", "dot", "zip"), ("困", "flat", "o"), ("呲牙", "arc", "laugh"),
    ("嘘", "dot", "zip"), ("擦汗", "closed", "smile"), ("鄙视", "flat", "sad"), ("胜利", "arc", "laugh"),
]


def portraits():
    rng = random.Random(2024)
    folder = os.path.join(A.HALL_SHARE, "Image", "portrait")
    for n in range(PORTRAITS):
        h = (n * 0.137) % 1.0
        body = tuple(int(v * 255) for v in colorsys.hsv_to_rgb(h, 0.55, 0.75))
        skin = rng.choice([(246, 214, 180), (232, 190, 150), (210, 160, 120), (250, 224, 196)])
        hair = rng.choice([(40, 28, 20), (90, 56, 30), (20, 20, 24), (140, 90, 40), (70, 70, 80)])
        img = portrait_figure(32, body, skin, hair, back=(200, 206, 214), key=PORTRAIT_KEY)
        A.save_bmp(img, os.path.join(folder, "%d_0.bmp" % n))


def face(eyes, mouth):
    size = 20
    big, s = A.supersample(size, size)
    d = ImageDraw.Draw(big)
    e = size * s
    d.ellipse((s, s, e - s, e - s), fill=(255, 208, 64, 255), outline=(170, 100, 0, 255), width=s)
    ink = (70, 36, 0, 255)
    lx, rx, ey = e * 0.34, e * 0.66, e * 0.4
    r = e * 0.06
    for x in (lx, rx):
        if eyes == "dot" or (eyes == "wink" and x == lx) or eyes == "tear":
            d.ellipse((x - r, ey - r, x + r, ey + r), fill=ink)
        elif eyes in ("arc", "closed") or (eyes == "wink" and x == rx):
            d.arc((x - 2 * r, ey - r, x + 2 * r, ey + 2 * r), 200, 340, fill=ink, width=s)
        elif eyes == "round":
            d.ellipse((x - 1.8 * r, ey - 1.8 * r, x + 1.8 * r, ey + 1.8 * r), fill=(255, 255, 255, 255), outline=ink, width=s)
            d.ellipse((x - r * 0.8, ey - r * 0.8, x + r * 0.8, ey + r * 0.8), fill=ink)
        elif eyes == "angry":
            d.line((x - 2 * r, ey - 2 * r if x == lx else ey, x + 2 * r, ey if x == lx else ey - 2 * r), fill=ink, width=s)
            d.ellipse((x - r, ey, x + r, ey + 2 * r), fill=ink)
        elif eyes == "glasses":
            d.rectangle((x - 2.4 * r, ey - r, x + 2.4 * r, ey + 1.6 * r), fill=(20, 20, 30, 255))
        elif eyes == "flat":
            d.line((x - 2 * r, ey, x + 2 * r, ey), fill=ink, width=s)
        elif eyes == "spiral":
            d.arc((x - 2 * r, ey - 2 * r, x + 2 * r, ey + 2 * r), 0, 300, fill=ink, width=s)
        elif eyes == "heart":
            d.polygon([(x - 2 * r, ey - r), (x, ey + 2 * r), (x + 2 * r, ey - r), (x, ey)], fill=(220, 30, 60, 255))
    if eyes == "glasses":
        d.line((lx, ey, rx, ey), fill=(20, 20, 30, 255), width=s)
    if eyes == "tear":
        d.ellipse((rx - r, ey + 2 * r, rx + r, ey + 5 * r), fill=(70, 150, 240, 255))
    my = e * 0.66
    if mouth == "smile":
        d.arc((e * 0.3, e * 0.45, e * 0.7, e * 0.78), 20, 160, fill=ink, width=s + s // 2)
    elif mouth == "laugh":
        d.chord((e * 0.28, e * 0.5, e * 0.72, e * 0.82), 0, 180, fill=(150, 30, 20, 255))
    elif mouth == "sad":
        d.arc((e * 0.32, e * 0.62, e * 0.68, e * 0.88), 200, 340, fill=ink, width=s + s // 2)
    elif mouth == "o":
        d.ellipse((e * 0.43, my - e * 0.06, e * 0.57, my + e * 0.1), fill=(150, 30, 20, 255))
    elif mouth == "shy":
        d.arc((e * 0.38, e * 0.5, e * 0.62, e * 0.74), 30, 150, fill=ink, width=s)
        d.ellipse((e * 0.14, e * 0.5, e * 0.3, e * 0.62), fill=(250, 140, 130, 255))
        d.ellipse((e * 0.7, e * 0.5, e * 0.86, e * 0.62), fill=(250, 140, 130, 255))
    elif mouth == "tongue":
        d.arc((e * 0.3, e * 0.45, e * 0.7, e * 0.76), 20, 160, fill=ink, width=s)
        d.ellipse((e * 0.48, e * 0.68, e * 0.64, e * 0.86), fill=(230, 80, 90, 255))
    elif mouth == "zip":
        d.line((e * 0.32, my + e * 0.04, e * 0.68, my + e * 0.04), fill=ink, width=s)
        for t in range(4):
            x = e * (0.36 + t * 0.09)
            d.line((x, my - e * 0.02, x, my + e * 0.1), fill=ink, width=s // 2 + 1)
    else:
        d.line((e * 0.36, my + e * 0.04, e * 0.64, my + e * 0.04), fill=ink, width=s)
    return A.flatten_keyed(A.shrink(big, size, size), FACE_KEY, (255, 255, 255))


def notice_picture():
    img = Image.new("RGBA", (20, 20), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((1, 1, 18, 18), 4, fill=(200, 40, 30, 255))
    A.draw_centered(d, (1, 1, 19, 19), "系", A.cjk(13), (255, 255, 255))
    return A.flatten_keyed(img, FACE_KEY, (255, 255, 255))


def faces():
    folder = os.path.join(A.HALL_SHARE, "Image", "face")
    A.save_bmp(notice_picture(), os.path.join(folder, "0.bmp"))
    lines = ["[Remark]"]
    for i, (remark, eyes, mouth) in enumerate(FACES, start=1):
        A.save_bmp(face(eyes, mouth), os.path.join(folder, "%d.bmp" % i))
        lines.append("%d=%s" % (i, remark))
    with open(A.out_path(os.path.join(folder, "face.ini")), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))


def main():
    portraits()
    faces()


if __name__ == "__main__":
    main()
