#!/usr/bin/python3
"""The default skin's pictures: the named bitmaps that skin.ini lists under [BitmapResource], the
files the panes load from the skin folder by name, the skin icon, and skin.ini itself."""

import math
import os
import random
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

S = A.SKIN
BMP = os.path.join(S, "bitmaps")
M = A.MAGENTA


def keyed(rgba, matte=A.FELT):
    return A.flatten_keyed(rgba, M, matte)


def label_plate(w, h, text, seed, size, fg=A.CREAM, radius=8, fill=None, outline=A.WOOD_DARK):
    """A rounded plate with a centred label, on transparency."""
    if fill is None:
        img = A.wooden_panel(w, h, radius, seed)
    else:
        img = A.rounded_panel(w, h, radius, fill + (255,), outline + (255,), 1)
    d = ImageDraw.Draw(img)
    A.draw_centered(d, (0, 0, w, h), text, A.cjk(size), fg, stroke=1, stroke_fill=A.INK)
    return img


# ---- named bitmaps (skin library) ----

def table_cloth():
    img = A.felt_texture(128, 128, 11)
    return img


def plates():
    h = A.wooden_panel(229, 24, 6, 21, horizontal=True)
    v = A.wooden_panel(24, 229, 6, 22, horizontal=False)
    A.save_bmp(keyed(h), os.path.join(BMP, "HengZhuang.bmp"))
    A.save_bmp(keyed(v), os.path.join(BMP, "ShuXian.bmp"))


def finishing_places():
    strip = Image.new("RGBA", (240, 24), (0, 0, 0, 0))
    names = ["头游", "二游", "三游", "末游"]
    fills = [(214, 160, 30), (170, 176, 186), (176, 110, 56), (110, 110, 110)]
    for i, (n, f) in enumerate(zip(names, fills)):
        cell = A.rounded_panel(60, 24, 9, f + (255,), A.INK + (255,), 1)
        d = ImageDraw.Draw(cell)
        A.draw_centered(d, (0, 0, 60, 24), n, A.cjk(15), (255, 255, 255), stroke=1, stroke_fill=A.INK)
        strip.alpha_composite(cell, (60 * i, 0))
    A.save_bmp(keyed(strip), os.path.join(BMP, "sy.bmp"))


def ready_mark():
    img = A.rounded_panel(86, 39, 10, (250, 214, 96, 255), (150, 70, 10, 255), 2)
    d = ImageDraw.Draw(img)
    A.draw_centered(d, (0, 0, 86, 39), "准备", A.cjk(22), (150, 30, 10))
    A.save_bmp(keyed(img), os.path.join(BMP, "ready.bmp"))


def banners():
    A.save_bmp(keyed(label_plate(250, 35, "托管中：机器人代您出牌", 31, 17, radius=12)), os.path.join(BMP, "TG.bmp"))
    A.save_bmp(keyed(label_plate(250, 35, "托管次数已满，不能取消", 32, 17, fg=(255, 226, 150),
                                 radius=12, fill=(140, 30, 24))), os.path.join(BMP, "MaxDelay.bmp"))
    A.save_bmp(keyed(label_plate(115, 25, "没有牌大过上家", 33, 13, fill=(30, 40, 34),
                                 outline=A.GOLD, fg=A.GOLD, radius=8)), os.path.join(BMP, "PassTip.bmp"))


def operate_background():
    img = A.wood_texture(64, 50, 41)
    d = ImageDraw.Draw(img)
    d.line((0, 49, 63, 49), fill=A.WOOD_DARK)
    d.line((0, 0, 63, 0), fill=A.WOOD_LIGHT)
    A.save_bmp(img, os.path.join(BMP, "OperateBK.bmp"))
    corner = Image.new("RGBA", (5, 5), (0, 0, 0, 0))
    cd = ImageDraw.Draw(corner)
    cd.line((1, 0, 4, 0), fill=A.GOLD + (255,))
    cd.line((4, 0, 4, 4), fill=A.GOLD + (255,))
    cd.point((3, 1), fill=A.WOOD_LIGHT + (255,))
    A.save_bmp(A.flatten_keyed(corner, M, A.WOOD), os.path.join(BMP, "CornerRightTop.bmp"))


def splitters():
    v = A.wood_texture(8, 64, 51, horizontal=False)
    d = ImageDraw.Draw(v)
    d.line((0, 0, 0, 63), fill=A.WOOD_LIGHT)
    d.line((7, 0, 7, 63), fill=A.WOOD_DARK)
    A.save_bmp(v, os.path.join(BMP, "SplitterVerBK.bmp"))
    hz = A.wood_texture(64, 6, 52)
    d = ImageDraw.Draw(hz)
    d.line((0, 0, 63, 0), fill=A.WOOD_LIGHT)
    d.line((0, 5, 63, 5), fill=A.WOOD_DARK)
    A.save_bmp(hz, os.path.join(BMP, "SplitterHorBK.bmp"))


def stake_box():
    h = 26

    def cap(w, text, left):
        img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        r = 9
        big, s = A.supersample(w, h)
        bd = ImageDraw.Draw(big)
        # Rounded on the outer side only, square where the digits join on.
        x0 = 0 if left else -r * s
        x1 = w * s - 1 + (r * s if left else 0)
        bd.rounded_rectangle((x0, 0, x1, h * s - 1), r * s, fill=(30, 40, 34, 230), outline=A.GOLD + (255,), width=s)
        img = A.shrink(big, w, h)
        d = ImageDraw.Draw(img)
        A.draw_centered(d, (4 if left else 0, 0, w - (0 if left else 4), h), text, A.cjk(15), A.GOLD)
        return img

    A.save_bmp(keyed(cap(56, "底分:", True)), os.path.join(BMP, "infoleft.bmp"))
    A.save_bmp(keyed(cap(56, "底银:", True)), os.path.join(BMP, "infoleft2.bmp"))
    A.save_bmp(keyed(cap(28, "分", False)), os.path.join(BMP, "inforight.bmp"))
    A.save_bmp(keyed(cap(28, "两", False)), os.path.join(BMP, "inforight2.bmp"))
    strip = Image.new("RGBA", (130, h), (0, 0, 0, 0))
    for k in range(10):
        cell = Image.new("RGBA", (13, h), (30, 40, 34, 230))
        d = ImageDraw.Draw(cell)
        d.line((0, 0, 12, 0), fill=A.GOLD + (255,))
        d.line((0, h - 1, 12, h - 1), fill=A.GOLD + (255,))
        A.draw_centered(d, (0, 2, 13, h - 2), str(k), A.font(A.SANS_COND_BOLD, 17), (255, 240, 200))
        strip.alpha_composite(cell, (13 * k, 0))
    # The glyph cells touch one another; keep each cell's top-left pixel on the key so that the strip
    # stays a strip of shapes.
    out = keyed(strip)
    px = out.load()
    for k in range(10):
        px[13 * k, 0] = M
        px[13 * k, h - 1] = M
    A.save_bmp(out, os.path.join(BMP, "infonum.bmp"))


def result_background():
    w, h = 480, 300
    img = A.wooden_panel(w, h, 22, 61)
    d = ImageDraw.Draw(img)
    # Inner felt area for the rows.
    inner = A.felt_texture(w - 40, 150, 62, base=A.FELT_DARK, spread=4).convert("RGBA")
    mask = A.rounded_panel(w - 40, 150, 10, (255, 255, 255, 255)).getchannel("A")
    img.paste(inner, (20, 96), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((20, 96, w - 21, 245), 10, outline=A.GOLD, width=1)
    for x, t in ((64, "玩家"), (234, "输赢"), (314, "炸弹"), (384, "合计")):
        d.text((x, 100), t, font=A.cjk(13), fill=A.GOLD)
    for y in (150, 181, 212):
        d.line((30, y - 2, w - 31, y - 2), fill=(60, 120, 80))
    A.save_bmp(keyed(img, A.FELT), os.path.join(BMP, "resultBig.bmp"))


def chat_background():
    w, h = 284, 420
    img = A.wooden_panel(w, h, 14, 71)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((8, 6, 248, 414), 8, fill=(252, 244, 222), outline=A.WOOD_DARK, width=1)
    for i in range(16):
        y = i * 25 + 10
        if i % 2:
            d.rectangle((12, y, 244, y + 24), fill=(244, 232, 204))
        d.text((16, y + 5), "%d." % (i + 1), font=A.font(A.SANS, 11), fill=(150, 110, 70))
    d.text((258, 40), "快\n捷\n聊\n天", font=A.cjk(14), fill=A.CREAM, spacing=2)
    A.save_bmp(keyed(img, A.FELT), os.path.join(BMP, "GameChatBg.bmp"))


def props_backgrounds():
    A.save_bmp(A.wood_texture(64, 60, 81), os.path.join(BMP, "PropsBK.bmp"))
    tip = A.vertical_gradient(16, 22, (255, 250, 226), (246, 228, 180))
    A.save_bmp(tip, os.path.join(BMP, "PropsTipBK.bmp"))


def wait_dialog_background():
    w, h = 310, 68
    img = A.wooden_panel(w, h, 4, 91).convert("RGB")
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=A.WOOD_DARK)
    d.rectangle((6, 14, w - 7, 40), fill=(252, 244, 222))
    A.save_bmp(img, os.path.join(BMP, "CommDlgBK.bmp"))


# ---- files the panes load by name ----

def gains():
    folder = os.path.join(S, "Gains")
    fl, s = A.supersample(20, 20)
    d = ImageDraw.Draw(fl)
    c = 10 * s
    for i in range(5):
        a = i * 2 * math.pi / 5
        x, y = c + 5 * s * math.sin(a), c - 5 * s * math.cos(a)
        d.ellipse((x - 4.5 * s, y - 4.5 * s, x + 4.5 * s, y + 4.5 * s), fill=(236, 70, 110, 255), outline=(140, 20, 50, 255), width=s)
    d.ellipse((c - 3.5 * s, c - 3.5 * s, c + 3.5 * s, c + 3.5 * s), fill=(255, 214, 60, 255))
    A.save_png(A.shrink(fl, 20, 20), os.path.join(folder, "Flower.png"))
    for name, ch in [("Add", "+"), ("Minus", "-")] + [("Digit%d" % k, str(k)) for k in range(10)]:
        img = Image.new("RGBA", (14, 20), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        if ch == "-":
            d.rectangle((1, 8, 12, 12), fill=(255, 214, 60), outline=(110, 50, 0))
        else:
            A.draw_centered(d, (0, 0, 14, 20), ch, A.font(A.SANS_COND_BOLD, 18), (255, 214, 60), stroke=1, stroke_fill=(110, 50, 0))
        A.save_png(img, os.path.join(folder, name + ".png"))


def ticket_tips():
    folder = os.path.join(S, "GetTicketsTip")
    w, h = 180, 56
    full = A.rounded_panel(w, h, 12, (150, 30, 24, 255), A.GOLD + (255,), 2)
    d = ImageDraw.Draw(full)
    d.rounded_rectangle((8, 10, 36, 46), 4, fill=(255, 226, 120), outline=(150, 80, 0))
    A.draw_centered(d, (8, 10, 36, 46), "券", A.cjk(16), (150, 30, 24))
    d.text((42, 17), "获得奖券", font=A.cjk(16), fill=A.CREAM)
    d.text((112, 15), "×", font=A.font(A.SANS_BOLD, 16), fill=A.GOLD)
    # Stages 0-8: grow in, hold (the count is drawn over stages 2-6), fade out.
    scales = [0.4, 0.75, 1, 1, 1, 1, 1, 0.8, 0.5]
    alphas = [0.5, 0.8, 1, 1, 1, 1, 1, 0.6, 0.3]
    for i, (sc, al) in enumerate(zip(scales, alphas)):
        frame = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        sw, sh = max(1, int(w * sc)), max(1, int(h * sc))
        part = full.resize((sw, sh), Image.LANCZOS)
        if al < 1:
            a = part.getchannel("A").point(lambda v, al=al: int(v * al))
            part.putalpha(a)
        frame.alpha_composite(part, ((w - sw) // 2, (h - sh) // 2))
        A.save_png(frame, os.path.join(folder, "GetTicketsTip%d.png" % i))
    for k in range(10):
        img = Image.new("RGBA", (14, 20), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        A.draw_centered(d, (0, 0, 14, 20), str(k), A.font(A.SANS_COND_BOLD, 18), A.GOLD, stroke=1, stroke_fill=(90, 20, 10))
        A.save_png(img, os.path.join(folder, "Digit%d.png" % k))


def bubble(direction):
    """A speech bubble of 187x144 whose tail points towards the speaker's seat."""
    w, h = 187, 144
    big, s = A.supersample(w, h)
    d = ImageDraw.Draw(big)
    fill = (20, 56, 34, 225)
    line = A.GOLD + (255,)
    if direction == "up":
        body = (8, 34, 179, 136)
        tail = [(120, 36), (150, 4), (146, 36)]
    elif direction == "left":
        body = (14, 10, 179, 112)
        tail = [(30, 108), (6, 140), (56, 110)]
    elif direction == "right":
        body = (8, 10, 173, 112)
        tail = [(130, 110), (181, 140), (156, 108)]
    else:  # bottom: the own seat, below
        body = (8, 10, 179, 112)
        tail = [(44, 110), (30, 140), (72, 110)]
    sb = tuple(v * s for v in body)
    st = [(x * s, y * s) for x, y in tail]
    d.polygon(st, fill=line)
    d.rounded_rectangle(sb, 16 * s, fill=line)
    inset = 2 * s
    d.rounded_rectangle((sb[0] + inset, sb[1] + inset, sb[2] - inset, sb[3] - inset), 14 * s, fill=fill)
    # Fill the tail inside the rim.
    cx = sum(x for x, _ in st) / 3
    cy = sum(y for _, y in st) / 3
    inner = [(cx + (x - cx) * 0.72, cy + (y - cy) * 0.72) for x, y in st]
    d.polygon(inner, fill=fill)
    return A.shrink(big, w, h)


def bubbles():
    for name, direction in (("chatleft", "left"), ("chatup", "up"), ("chatright", "right"), ("chatbottom", "bottom")):
        A.save_png(bubble(direction), os.path.join(S, name + ".png"))


def trustee_picture():
    img = label_plate(250, 35, "  托管中  点击托管按钮取消", 101, 15, radius=12)
    d = ImageDraw.Draw(img)
    # A small robot head at the left end.
    d.rounded_rectangle((10, 7, 32, 27), 4, fill=(190, 200, 210), outline=A.INK)
    d.ellipse((14, 13, 19, 18), fill=(40, 160, 220))
    d.ellipse((23, 13, 28, 18), fill=(40, 160, 220))
    d.line((21, 3, 21, 7), fill=A.INK)
    d.ellipse((19, 1, 23, 5), fill=(220, 40, 40))
    A.save_png(img, os.path.join(S, "tuog.png"))


def waiting_animation():
    w, h = 295, 28
    img = A.rounded_panel(w, h, 12, (20, 40, 28, 200), A.GOLD + (255,), 1)
    d = ImageDraw.Draw(img)
    d.text((16, 4), "正在等待其他玩家开始", font=A.cjk(16), fill=A.CREAM)
    # The dots sit in the last 35 pixels, which the table reveals one by one (260, 272, 284, 295).
    for i, x in enumerate((260, 272, 284)):
        d.ellipse((x + 3, 15, x + 8, 20), fill=A.GOLD)
    A.save_png(img, os.path.join(S, "waitsolo3.png"))


def phone_picture():
    w, h = 200, 283
    big, s = A.supersample(w, h)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), 18 * s, fill=(34, 34, 40, 255), outline=(120, 120, 130, 255), width=2 * s)
    d.rounded_rectangle((22 * s, 22 * s, (w - 24) * s, (h - 108) * s), 4 * s, fill=(255, 255, 255, 255))
    d.rounded_rectangle((80 * s, 8 * s, 120 * s, 12 * s), 2 * s, fill=(90, 90, 100, 255))
    img = A.shrink(big, w, h)
    d = ImageDraw.Draw(img)
    A.draw_centered(d, (0, 180, w, 204), "扫一扫，手机也能玩", A.cjk(14), A.CREAM)
    d.rounded_rectangle((101, 239, 161, 261), 6, fill=(230, 150, 30), outline=(120, 60, 0))
    A.draw_centered(d, (101, 239, 161, 261), "下载", A.cjk(13), (255, 255, 255))
    d.ellipse((90, 266, 110, 280), outline=(120, 120, 130), width=2)
    A.save_png(img, os.path.join(S, "phone_erweima.png"))


def member_frames():
    w, h = 280, 160
    body = (12, 12, w - 13, h - 13)
    tails = {
        "框.png": None,
        "框right.png": [(w - 14, 60), (w - 1, 80), (w - 14, 100)],
        "框left.png": [(13, 60), (0, 80), (13, 100)],
        "框up.png": [(120, 13), (140, 0), (160, 13)],
        "框down.png": [(120, h - 14), (140, h - 1), (160, h - 14)],
    }
    for name, tail in tails.items():
        big, s = A.supersample(w, h)
        d = ImageDraw.Draw(big)
        fill = (36, 60, 40, 240)
        d.rounded_rectangle(tuple(v * s for v in body), 12 * s, fill=A.GOLD + (255,))
        if tail:
            d.polygon([(x * s, y * s) for x, y in tail], fill=A.GOLD + (255,))
        d.rounded_rectangle(tuple(v * s + (2 * s if i < 2 else -2 * s) for i, v in enumerate(body)), 10 * s, fill=fill)
        if tail:
            cx = sum(x for x, _ in tail) / 3
            cy = sum(y for _, y in tail) / 3
            d.polygon([((cx + (x - cx) * 0.6) * s, (cy + (y - cy) * 0.6) * s) for x, y in tail], fill=fill)
        A.save_png(A.shrink(big, w, h), os.path.join(S, name))


def result_pictures():
    def title(text, colour):
        img = Image.new("RGBA", (200, 54), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle((10, 4, 189, 50), 14, fill=colour + (255,), outline=A.GOLD + (255,), width=2)
        A.draw_centered(d, (10, 4, 190, 50), text, A.cjk(30), (255, 246, 210), stroke=2, stroke_fill=A.INK)
        return img

    A.save_png(title("双扣", (170, 30, 24)), os.path.join(S, "sk.png"))
    A.save_png(title("单扣", (40, 110, 170)), os.path.join(S, "dk.png"))
    A.save_png(title("平扣", (90, 120, 60)), os.path.join(S, "zk.png"))
    img = Image.new("RGBA", (90, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    A.draw_centered(d, (0, 0, 90, 40), "加倍", A.cjk(28), (255, 214, 60), stroke=2, stroke_fill=(120, 20, 10))
    A.save_png(img, os.path.join(S, "jiabei.png"))
    for n, text in ((1, "×2"), (2, "×4")):
        img = Image.new("RGBA", (70, 40), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse((2, 10, 26, 34), fill=(30, 30, 36), outline=(200, 200, 210))
        d.line((20, 12, 26, 4), fill=(200, 140, 40), width=2)
        d.ellipse((24, 1, 30, 7), fill=(255, 120, 20))
        A.draw_centered(d, (28, 0, 70, 40), text, A.font(A.SANS_BOLD, 20), (255, 214, 60), stroke=2, stroke_fill=(120, 20, 10))
        A.save_png(img, os.path.join(S, "bombDouble%d.png" % n))


def prop_icon(kind, size):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    big, s = A.supersample(size, size)
    d = ImageDraw.Draw(big)
    if kind == "ffql":
        d.ellipse((2 * s, 2 * s, (size - 2) * s, (size - 2) * s), fill=(60, 150, 220, 255), outline=(20, 60, 120, 255), width=2 * s)
    else:
        d.regular_polygon((size * s / 2, size * s / 2, (size / 2 - 2) * s), 6, fill=(240, 170, 40, 255), outline=(130, 70, 0, 255))
    img = A.shrink(big, size, size)
    d = ImageDraw.Draw(img)
    text = "清零" if kind == "ffql" else "跃龙"
    A.draw_centered(d, (0, 0, size, size), text, A.cjk(size * 5 // 16), (255, 255, 255), stroke=1, stroke_fill=A.INK)
    return img


def face_icon(happy, size=48):
    big, s = A.supersample(size, size)
    d = ImageDraw.Draw(big)
    d.ellipse((2 * s, 2 * s, (size - 2) * s, (size - 2) * s), fill=(255, 210, 60, 255), outline=(150, 90, 0, 255), width=2 * s)
    e = size * s
    d.ellipse((e * 0.3, e * 0.32, e * 0.4, e * 0.45), fill=(60, 30, 0, 255))
    d.ellipse((e * 0.6, e * 0.32, e * 0.7, e * 0.45), fill=(60, 30, 0, 255))
    if happy:
        d.arc((e * 0.26, e * 0.4, e * 0.74, e * 0.76), 20, 160, fill=(120, 40, 0, 255), width=3 * s)
    else:
        d.arc((e * 0.3, e * 0.6, e * 0.7, e * 0.9), 200, 340, fill=(120, 40, 0, 255), width=3 * s)
        d.ellipse((e * 0.64, e * 0.46, e * 0.72, e * 0.6), fill=(80, 160, 240, 255))
    return A.shrink(big, size, size)


def props():
    slot = A.wooden_panel(78, 54, 6, 111).convert("RGB")
    d = ImageDraw.Draw(slot)
    d.rectangle((5, 5, 72, 48), fill=A.FELT_DARK)
    A.save_bmp(slot, os.path.join(S, "道具底框.bmp"))
    place = A.wooden_panel(78, 54, 6, 112).convert("RGB")
    d = ImageDraw.Draw(place)
    d.rectangle((5, 5, 72, 48), fill=A.FELT)
    A.draw_centered(d, (5, 5, 73, 49), "敬请期待", A.cjk(12), A.CREAM)
    A.save_bmp(place, os.path.join(S, "占位底框.bmp"))
    arrow = Image.new("RGB", (15, 8), M)
    d = ImageDraw.Draw(arrow)
    d.polygon([(1, 0), (13, 0), (7, 7)], fill=(246, 228, 180))
    A.save_bmp(arrow, os.path.join(S, "PropsArrow.bmp"))
    buy = A.wooden_panel(378, 186, 14, 113)
    d = ImageDraw.Draw(buy)
    d.rounded_rectangle((8, 30, 369, 177), 8, fill=(252, 244, 222))
    A.save_bmp(keyed(buy), os.path.join(S, "buyprops_bk.bmp"))
    bottom = A.rounded_panel(98, 98, 10, (232, 214, 176, 255), A.WOOD_DARK + (255,), 2)
    A.save_bmp(A.flatten_keyed(bottom, (252, 244, 222), (252, 244, 222)), os.path.join(S, "PropsBottom.bmp"))
    zhe = A.rounded_panel(24, 24, 5, (220, 40, 30, 255))
    A.draw_centered(ImageDraw.Draw(zhe), (0, 0, 24, 24), "折", A.cjk(16), (255, 255, 255))
    A.save_png(zhe, os.path.join(S, "zhe.png"))
    gem = Image.new("RGBA", (18, 18), (0, 0, 0, 0))
    ImageDraw.Draw(gem).polygon([(9, 1), (17, 7), (9, 17), (1, 7)], fill=(60, 180, 240), outline=(20, 80, 140))
    A.save_bmp(A.flatten_keyed(gem, (252, 244, 222), (252, 244, 222)), os.path.join(S, "toolzuan.bmp"))
    A.save_png(prop_icon("ffql", 64), os.path.join(S, "ffql_props.png"))
    A.save_png(prop_icon("jfylm", 64), os.path.join(S, "jfylm_props.png"))
    A.save_png(face_icon(True), os.path.join(S, "smile.png"))
    A.save_png(face_icon(False), os.path.join(S, "cry.png"))
    rec = A.wooden_panel(226, 135, 12, 114)
    d = ImageDraw.Draw(rec)
    d.rounded_rectangle((6, 26, 219, 128), 6, fill=(252, 244, 222))
    A.save_bmp(keyed(rec), os.path.join(S, "recommendbk.bmp"))
    for name, kind in (("recommendffql.bmp", "ffql"), ("recommendjfylm.bmp", "jfylm")):
        A.save_bmp(A.flatten_keyed(prop_icon(kind, 64), (252, 244, 222), (252, 244, 222)), os.path.join(S, name))


def web_frames():
    def top(w, title_h, seed):
        img = A.wood_texture(w, title_h, seed)
        d = ImageDraw.Draw(img)
        d.line((0, title_h - 1, w - 1, title_h - 1), fill=A.WOOD_DARK)
        d.line((0, 0, w - 1, 0), fill=A.WOOD_LIGHT)
        return img

    def side(w, h):
        img = Image.new("RGB", (w, h), A.WOOD)
        d = ImageDraw.Draw(img)
        d.line((0, 0, 0, h - 1), fill=A.WOOD_DARK)
        if w > 2:
            d.line((w - 1, 0, w - 1, h - 1), fill=A.WOOD_LIGHT)
        return img

    A.save_bmp(top(326, 30, 121), os.path.join(S, "InnerWeb_Top1.bmp"))
    A.save_bmp(side(320, 2).transpose(Image.FLIP_TOP_BOTTOM), os.path.join(S, "InnerWeb_Bottom1.bmp"))
    A.save_bmp(side(2, 265), os.path.join(S, "InnerWeb_Left1.bmp"))
    A.save_bmp(side(2, 265).transpose(Image.FLIP_LEFT_RIGHT), os.path.join(S, "InnerWeb_Right1.bmp"))
    A.save_bmp(top(580, 30, 122), os.path.join(S, "ExchAct_Top.bmp"))
    A.save_bmp(side(580, 4), os.path.join(S, "ExchAct_Bottom.bmp"))
    A.save_bmp(side(5, 480), os.path.join(S, "ExchAct_Left.bmp"))
    A.save_bmp(side(5, 480).transpose(Image.FLIP_LEFT_RIGHT), os.path.join(S, "ExchAct_Right.bmp"))


def roll_bar():
    img = A.vertical_gradient(400, 24, (40, 70, 50), (16, 40, 26))
    d = ImageDraw.Draw(img)
    d.line((0, 0, 399, 0), fill=A.GOLD)
    d.line((0, 23, 399, 23), fill=A.GOLD)
    A.save_png(img, os.path.join(S, "rollbar.png"))


def skin_icon():
    images = []
    for size in (16, 32):
        big, s = A.supersample(size, size)
        d = ImageDraw.Draw(big)
        d.rounded_rectangle((0, 0, size * s - 1, size * s - 1), size * s // 5, fill=A.FELT + (255,), outline=A.WOOD_DARK + (255,), width=s * max(1, size // 16))
        img = A.shrink(big, size, size)
        A.draw_centered(ImageDraw.Draw(img), (0, 0, size, size), "\u2660", A.font(A.SANS, size * 3 // 4), A.CREAM)
        images.append(img)
    A.save_ico(images, os.path.join(S, "skin.ico"))


SKIN_INI = """; The default skin. Read by the client (sizes, colours, picture names) and by the skin library.
; [BitmapResource]: every named bitmap of the skin, name = path relative to this folder.
[SKIN]
Name=绿茵木纹

[DLGBAR]
AdvertLeft=3
AdvertTop=3
BTNWidth=60
BTNHeight=26
BTNTopOffset=0
BTNInterval=4

[SPLITTER]
VerWidth=8
HorHeight=6

[FRAMECOLOR]
LeftIn=104 60 28
LeftOut=176 118 62
RightIn=222 172 106
RightOut=255 244 214

[BitmapResource]
DlgBarBKLeftWidth=0
CommDlgBK=bitmaps\\CommDlgBK.bmp
{bitmaps}
[JPGResource]

[CommColors]
WaitBarfg=46 70 26
WaitBarbg=115 148 66
TableColor=24 104 56
"""

NAMED = ["TableCloth", "TG", "ready", "sy", "MaxDelay", "PassTip", "OperateBK", "CornerRightTop",
         "HengZhuang", "ShuXian", "infoleft", "infoleft2", "infonum", "inforight", "inforight2",
         "resultBig", "SplitterVerBK", "SplitterHorBK", "GameChatBg", "PropsBK", "PropsTipBK"]


def skin_ini():
    lines = "".join("%s=bitmaps\\%s.bmp\n" % (n, n) for n in NAMED)
    text = SKIN_INI.replace("{bitmaps}", lines)
    with open(A.out_path(os.path.join(S, "skin.ini")), "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("gbk"))


def main():
    random.seed(1)
    A.save_bmp(table_cloth(), os.path.join(BMP, "TableCloth.bmp"))
    plates()
    finishing_places()
    ready_mark()
    banners()
    operate_background()
    splitters()
    stake_box()
    result_background()
    chat_background()
    props_backgrounds()
    wait_dialog_background()
    gains()
    ticket_tips()
    bubbles()
    trustee_picture()
    waiting_animation()
    phone_picture()
    member_frames()
    result_pictures()
    props()
    web_frames()
    roll_bar()
    skin_icon()
    skin_ini()


if __name__ == "__main__":
    main()
