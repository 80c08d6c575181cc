#!/usr/bin/env python3
# Writes the seed sessions of fuzz_client_notify into corpus/notify: a deal followed by throws,
# passes, a game end and a repaint, with and without the deal animation running. The selector
# numbers follow kCodes in fuzz_client_notify.cpp.
import os
import struct

CODES = [
    "SERVER_TEXT", "CALL_PLAYER", "CHAT", "GAME_ABORTED", "PLAYER_LEFT", "PLAYER_ENTERED", "LOOKON_LEFT",
    "HALL_FORWARD", "RANDOM_SEAT", "SCORES", "END_NO_SILVER", "END_NO_SCORE", "END_SCORE_LIMIT",
    "END_USER_BOUT_LIMIT", "END_TABLE_BOUT_LIMIT", "END_TIME_LIMIT", "END_TEXT", "ROOM_TEXT", "SESSION_END",
    "SILVER_CHANGED", "CLOTHING_CHANGED", "MEMBER_CHANGED", "TABLE_CHANGED", "MEMBER_SKILL", "NAMES_CHANGED",
    "TABLE_EVENT", "LOTTERY_STATE", "LOTTERY_STATE2", "LOTTERY_RESULT", "LOTTERY_BROADCAST", "ASSET_GAIN",
    "ASSET_SET", "GAME_RESULT",
    "PLAYER_STARTED", "GAME_START", "GAME_END", "SEAT_STATUS", "TABLE_RESET", "ADVERT_URL", "ASK_LOOK_CARDS",
    "LOOK_CARDS_ANSWER", "CARDS_THROWN", "REVEAL_CARDS", "SHOW_CARDS", "CARDS_PASSED", "SEAT_STATES",
    "USER_ONLINE", "VOUCHER_GAIN", "SHOW_TABLE_BUTTON"]
SEL = {name: i for i, name in enumerate(CODES)}
DEAL_ENDS, REPAINT = len(CODES) + 1, len(CODES) + 2


def words(*values, size=None):
    b = struct.pack("<%di" % len(values), *values)
    return b + bytes((size or len(b)) - len(b))


def note(name, body):
    return bytes([SEL[name]]) + struct.pack("<H", len(body)) + body


def start(chair):
    hand = [i * 4 for i in range(27)]
    return words(1, 100, 10, chair, 0, chair, chair, 30, 20, 0, *hand, -1)


def thrown(chair, nxt, left, cards, group=1):
    head = words(2000 + chair, chair, nxt, 0, 7, left, *([0] * 8), group, 0, *([0] * 4), len(cards))
    return head + words(*cards, size=64 * 4)


def passed(chair, nxt):
    return words(2000 + chair, chair, nxt, 0, 7, size=40)


def end():
    return words(0x20000 | 0x80000, 0x80000, 4, 1, 1, size=1088)


def user_online(chair, offline):
    return words(2000 + chair, 0, 7, chair, offline)


seeds = {
    "deal-throw-pass": bytes([0x01]) + note("GAME_START", start(1)) + note("CARDS_THROWN", thrown(2, 3, 26, [50]))
    + note("CARDS_PASSED", passed(3, 0)) + bytes([REPAINT]),
    "deal-queued": bytes([0x11]) + note("GAME_START", start(1)) + note("CARDS_THROWN", thrown(2, 3, 26, [50]))
    + note("CARDS_PASSED", passed(3, 0)) + bytes([DEAL_ENDS]),
    "deal-end": bytes([0x21]) + note("GAME_START", start(1)) + note("GAME_END", end()),
    "looker-on": bytes([0x06]) + note("GAME_START", start(2)) + note("USER_ONLINE", user_online(2, 1)),
    "chat": bytes([0x00]) + note("CHAT", words(2001, size=48) + b"hello<c=255>red<><z=3>\0")
    + note("ROOM_TEXT", words(0, 0, 2, size=36) + b"<s=200,c=255,e=bu>room\0"),
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "notify")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
