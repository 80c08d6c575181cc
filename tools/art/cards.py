#!/usr/bin/python3
"""Card faces and backs in the two sizes the card board loads.

Face index = suit * 13 + rank - 1 for suits 0..3 and ranks 1..13 (3, 4, ..., K, A, 2); 52 is the small
joker, 53 the big joker (the wild card). Suits in rising order: diamonds, clubs, hearts, spades."""

import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

RANKS = ["3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A", "2"]
SUITS = ["\u2666", "\u2663", "\u2665", "\u2660"]  # diamonds, clubs, hearts, spades
SUIT_RED = [True, False, True, False]
SIZES = [(82, 110), (98, 132)]


def blank_card(w, h):
    scale = 4
    img, s = A.supersample(w, h, scale)
    d = ImageDraw.Draw(img)
    r = 6 * s * w // 82
    d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), r, fill=(120, 110, 96, 255))
    d.rounded_rectangle((s, s, w * s - 1 - s, h * s - 1 - s), r - s, fill=(255, 253, 246, 255))
    return A.shrink(img, w, h)


def corner(card, rank_text, suit, colour, k):
    """Rank and suit at the top-left and, turned, at the bottom-right; legible in the 18 pixels that
    a covered card still shows."""
    w, h = card.size
    layer = Image.new("RGBA", (int(17 * k) + 2, int(38 * k)), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    fnt = A.font(A.SANS_COND_BOLD, int(round(17 * k)))
    if rank_text == "10":
        fnt = A.font(A.SANS_COND_BOLD, int(round(14 * k)))
    A.draw_centered(d, (0, 0, layer.size[0], int(18 * k)), rank_text, fnt, colour)
    A.draw_centered(d, (0, int(18 * k), layer.size[0], int(33 * k)), suit, A.font(A.SANS, int(round(15 * k))), colour)
    x0, y0 = int(2 * k), int(4 * k)
    card.alpha_composite(layer, (x0, y0))
    turned = layer.rotate(180)
    card.alpha_composite(turned, (w - x0 - layer.size[0], h - y0 - layer.size[1]))


def face(w, h, suit, rank):
    k = w / 82.0
    card = blank_card(w, h)
    d = ImageDraw.Draw(card)
    colour = A.RED if SUIT_RED[suit] else A.BLACK
    text = RANKS[rank - 1]
    corner(card, text, SUITS[suit], colour, k)
    cx0, cy0, cx1, cy1 = int(20 * k), int(18 * k), w - int(20 * k), h - int(18 * k)
    if text in ("J", "Q", "K"):
        # Court cards: a framed panel with the letter and the suit, tinted by the suit's colour.
        tint = (252, 226, 220) if SUIT_RED[suit] else (226, 230, 240)
        d.rounded_rectangle((cx0, cy0, cx1, cy1), int(5 * k), fill=tint, outline=colour, width=max(1, int(k)))
        A.draw_centered(d, (cx0, cy0, cx1, (cy0 + cy1) // 2 + int(6 * k)), text,
                        A.font(A.SERIF_BOLD, int(34 * k)), colour)
        A.draw_centered(d, (cx0, (cy0 + cy1) // 2 + int(4 * k), cx1, cy1 - int(4 * k)), SUITS[suit],
                        A.font(A.SANS, int(26 * k)), colour)
    else:
        size = 46 if text == "A" else 40
        A.draw_centered(d, (cx0, cy0, cx1, cy1), SUITS[suit], A.font(A.SANS, int(size * k)), colour)
    return card


def joker(w, h, big):
    k = w / 82.0
    card = blank_card(w, h)
    d = ImageDraw.Draw(card)
    colour = A.RED if big else A.BLACK
    # Corner: the word JOKER running down, as on the usual decks, and turned at the bottom-right.
    fnt = A.font(A.SANS_COND_BOLD, int(round(11 * k)))
    layer = Image.new("RGBA", (int(14 * k), int(56 * k)), (0, 0, 0, 0))
    ld = ImageDraw.Draw(layer)
    for i, ch in enumerate("JOKER"):
        A.draw_centered(ld, (0, int(i * 11 * k), layer.size[0], int((i + 1) * 11 * k)), ch, fnt, colour)
    x0, y0 = int(2 * k), int(4 * k)
    card.alpha_composite(layer, (x0, y0))
    card.alpha_composite(layer.rotate(180), (w - x0 - layer.size[0], h - y0 - layer.size[1]))
    cx0, cx1 = int(19 * k), w - int(19 * k)
    # A star crown over the name.
    star = A.font(A.SANS, int(30 * k))
    A.draw_centered(d, (cx0, int(10 * k), cx1, int(44 * k)), "\u2605", star, colour if big else (70, 70, 80))
    A.draw_centered(d, (cx0, int(44 * k), cx1, int(76 * k)), "大王" if big else "小王", A.cjk(int(22 * k)), colour)
    if big:
        # The big joker is the wild card: a gold ribbon marks it.
        d.rounded_rectangle((cx0 - int(3 * k), int(80 * k), cx1 + int(3 * k), int(98 * k)), int(4 * k),
                            fill=(236, 176, 40), outline=(150, 90, 10), width=max(1, int(k)))
        A.draw_centered(d, (cx0, int(80 * k), cx1, int(98 * k)), "百搭", A.cjk(int(13 * k)), (110, 20, 10))
    else:
        A.draw_centered(d, (cx0, int(80 * k), cx1, int(98 * k)), "JOKER", A.font(A.SANS_COND_BOLD, int(11 * k)), (90, 90, 100))
    return card


def back(w, h):
    k = w / 82.0
    card = blank_card(w, h)
    inner = Image.new("RGBA", (w - int(10 * k), h - int(10 * k)), (150, 22, 30, 255))
    d = ImageDraw.Draw(inner)
    iw, ih = inner.size
    step = max(6, int(8 * k))
    # A diamond lattice in two reds with a gold frame.
    for x in range(-ih, iw + ih, step):
        d.line((x, 0, x + ih, ih), fill=(186, 40, 44, 255), width=max(1, int(k)))
        d.line((x, ih, x + ih, 0), fill=(186, 40, 44, 255), width=max(1, int(k)))
    d.rectangle((0, 0, iw - 1, ih - 1), outline=A.GOLD + (255,), width=max(1, int(1.5 * k)))
    d.rectangle((int(3 * k), int(3 * k), iw - 1 - int(3 * k), ih - 1 - int(3 * k)), outline=(230, 170, 70, 255), width=1)
    cx, cy = iw // 2, ih // 2
    r = int(17 * k)
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(120, 14, 22, 255), outline=A.GOLD + (255,), width=max(1, int(1.5 * k)))
    A.draw_centered(d, (cx - r, cy - r, cx + r, cy + r), "扣", A.cjk(int(20 * k)), A.GOLD)
    mask_big, s = A.supersample(iw, ih, 4, "L", 0)
    ImageDraw.Draw(mask_big).rounded_rectangle((0, 0, iw * s - 1, ih * s - 1), int(4 * k * s), fill=255)
    card.paste(inner, (int(5 * k), int(5 * k)), A.shrink(mask_big, iw, ih))
    return card


def main():
    for w, h in SIZES:
        folder = os.path.join(A.SKIN, "Card", "%dx%d" % (w, h))
        for suit in range(4):
            for rank in range(1, 14):
                A.save_png(face(w, h, suit, rank), os.path.join(folder, "Card%02d.png" % (suit * 13 + rank - 1)))
        A.save_png(joker(w, h, False), os.path.join(folder, "Card52.png"))
        A.save_png(joker(w, h, True), os.path.join(folder, "Card53.png"))
        A.save_png(back(w, h), os.path.join(folder, "CardBack.png"))


if __name__ == "__main__":
    main()
