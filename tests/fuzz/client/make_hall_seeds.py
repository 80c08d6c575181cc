#!/usr/bin/env python3
# Writes the seed inputs of fuzz_client_hall into corpus/hall: enter data with four seats, a
# looker-on, level names and a room list, a looker-on's arrival, a player's quit and a
# signature answer. Type selectors follow kTypes in fuzz_client_hall.cpp.
import os
import struct

ENTER, LOOKON, QUIT, INFO, HOOK13, SIGN = range(6)


def words(*values, size=None):
    b = struct.pack("<%di" % len(values), *values)
    return b + bytes((size or len(b)) - len(b))


def put(buf, at, data):
    buf[at:at + len(data)] = data


def user(uid, chair, lookon=0, name=b"player"):
    r = bytearray(320)
    put(r, 0, words(uid, 0, 0))
    put(r, 20, name)
    put(r, 80, words(5000))  # silver
    put(r, 104, words(150))  # score
    put(r, 140, words(7, chair, lookon))
    return bytes(r)


def enter(rooms=3, mode=1):
    e = bytearray(444)
    put(e, 20, b"area")
    put(e, 212, b"place")
    put(e, 320, words(1, 0, rooms))  # level names, -, room count
    t = words(7, 0, 4, 1, size=176)
    seats = b"".join(user(2000 + c if c != 1 else 1001, c) for c in range(4))
    lookers = user(3001, 2, 1, b"watcher")
    levels = b"novice|junior|senior|master".ljust(360, b"\0")
    head = words(0, 0, rooms, mode, size=128)
    entries = b"".join(words(6 + i, 1000 * i, 1000 * (i + 1) + 5000, 0, 1000, size=64) for i in range(rooms))
    return bytes(e) + t + seats + lookers + levels + head + entries


def block(selector, body):
    return bytes([selector]) + struct.pack("<H", len(body)) + body


seeds = {
    "enter": bytes([0x01]) + block(ENTER, enter()),
    "enter-prev-room": bytes([0x41]) + block(ENTER, enter(mode=0)),
    "lookon-quit": bytes([0x01]) + block(LOOKON, user(3002, 3, 1)) + block(QUIT, words(0, 2000, 7, 0)),
    "sign": bytes([0x00]) + block(SIGN, words(1001, 0) + b"sign".ljust(256, b"\0") + words(0, 1)),
    "raw": bytes([0x00]) + block(0x80 | ENTER, bytes(100)),
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "hall")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
