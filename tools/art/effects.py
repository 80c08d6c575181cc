#!/usr/bin/python3
"""Sound effects, synthesised with sox: the skin's card effects (MP3), the built-in sounds of type
"sound" (res/sounds/<id>.wav) and the hall's shared click (share/sound/common/hit.wav)."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import soundlib as S  # noqa: E402


def click(dst, freq=2400, length=0.04):
    S.synth(dst, "synth", str(length), "sine", str(freq), "synth", str(length), "whitenoise", "amod", "10",
            "fade", "q", "0.001", str(length), str(length - 0.002), "highpass", "800", "norm", "-3")


def snap(dst):
    """A card put down on felt: a short filtered noise burst."""
    S.synth(dst, "synth", "0.09", "pinknoise", "fade", "p", "0.002", "0.09", "0.085",
            "bandpass", "2200", "1.2q", "norm", "-2")


def knock(dst):
    S.synth(dst, "synth", "0.12", "sine", "180-90", "fade", "p", "0.002", "0.12", "0.11", "norm", "-4")


def whoosh(dst, length=0.45, low=300, high=3000):
    S.synth(dst, "synth", str(length), "pinknoise", "fade", "q", str(length * 0.4), str(length), str(length * 0.5),
            "sinc", "%d-%d" % (low, high), "norm", "-3")


def explosion(dst, length, depth):
    S.synth(dst, "synth", str(length), "brownnoise", "fade", "p", "0.005", str(length), str(length * 0.9),
            "lowpass", str(int(900 - depth * 200)), "overdrive", str(8 + depth * 6), "norm", "-1")


def chime(dst, notes, step=0.09, length=0.5):
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i, f in enumerate(notes):
            p = os.path.join(tmp, "n%d.wav" % i)
            S.synth(p, "synth", str(length), "sine", str(f), "fade", "p", "0.003", str(length), str(length * 0.9),
                    "pad", str(i * step), "0", "gain", "-8")
            parts.append(p)
        if len(parts) == 1:
            S.run(["sox", "-R", parts[0], "-b", "16", dst, "norm", "-2"])
        else:
            S.mix(dst, *parts)


def beep(dst, freq, length=0.12):
    S.synth(dst, "synth", str(length), "square", str(freq), "lowpass", "3000", "fade", "h", "0.005", str(length), "0.03",
            "norm", "-6")


def two_tone(dst, f1, f2, length=0.16):
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a.wav"), os.path.join(tmp, "b.wav")
        S.synth(a, "synth", str(length), "sine", str(f1), "fade", "h", "0.005", str(length), "0.04", "gain", "-4")
        S.synth(b, "synth", str(length * 1.6), "sine", str(f2), "fade", "h", "0.005", str(length * 1.6), "0.12", "gain", "-4")
        S.concat(dst, a, b)


def applause(dst):
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i in range(6):
            p = os.path.join(tmp, "c%d.wav" % i)
            # Claps at staggered rates make a small crowd.
            S.synth(p, "synth", "1.4", "whitenoise", "tremolo", str(7 + i * 1.7), "90", "bandpass", str(1200 + 250 * i), "1q",
                    "fade", "q", "0.05", "1.4", "0.5", "gain", "-10")
            parts.append(p)
        S.mix(dst, *parts)


def riffle(dst, length=0.5):
    """The deal: quick card flicks, made to loop without a gap."""
    S.synth(dst, "synth", str(length), "pinknoise", "tremolo", "24", "95", "bandpass", "2500", "1.5q", "norm", "-4")


def flip(dst):
    with tempfile.TemporaryDirectory() as tmp:
        a = os.path.join(tmp, "a.wav")
        b = os.path.join(tmp, "b.wav")
        whoosh(a, 0.18, 800, 5000)
        snap(b)
        S.concat(dst, a, b)


def airplane(dst):
    with tempfile.TemporaryDirectory() as tmp:
        a = os.path.join(tmp, "a.wav")
        b = os.path.join(tmp, "b.wav")
        S.synth(a, "synth", "0.9", "sawtooth", "110-160", "lowpass", "700", "tremolo", "30", "30", "gain", "-6")
        whoosh(b, 0.9, 400, 2500)
        S.mix(dst, a, b)
        S.run(["sox", "-R", dst, os.path.join(tmp, "c.wav"), "fade", "q", "0.2", "0.9", "0.4"])
        shutil.copy(os.path.join(tmp, "c.wav"), dst)


def as_mp3(make, mp3, *args):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "fx.wav")
        make(wav, *args)
        S.to_mp3(wav, mp3, 32)


def skin_effects():
    card = os.path.join(A.SKIN, "CardSound")
    as_mp3(snap, os.path.join(card, "throw.mp3"))
    as_mp3(knock, os.path.join(card, "pass.mp3"))
    as_mp3(whoosh, os.path.join(card, "Snd_abtsingle.mp3"))
    as_mp3(lambda d: concat_two(d, whoosh), os.path.join(card, "Snd_abtcouple.mp3"))
    as_mp3(airplane, os.path.join(card, "Snd_feiji.mp3"))
    as_mp3(explosion, os.path.join(card, "Snd_bombsmall.mp3"), 0.6, 0)
    as_mp3(explosion, os.path.join(card, "Snd_bombmiddle.mp3"), 0.9, 1)
    as_mp3(explosion, os.path.join(card, "Snd_bombbig.mp3"), 1.3, 2)
    as_mp3(click, os.path.join(A.SKIN, "hit.mp3"))
    as_mp3(flip, os.path.join(A.SKIN, "open.mp3"))
    as_mp3(applause, os.path.join(A.SKIN, "clap.mp3"))
    as_mp3(flip, os.path.join(A.SKIN, "koudi.mp3"))
    as_mp3(lambda d: chime(d, [988, 1319, 1568, 1976], 0.07, 0.35), os.path.join(A.SKIN, "reward.mp3"))


def concat_two(dst, make):
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a.wav"), os.path.join(tmp, "b.wav")
        make(a, 0.25)
        make(b, 0.3)
        S.concat(dst, a, b)


def resource_sounds():
    folder = os.path.join(A.RES, "sounds")
    riffle(os.path.join(folder, "2000.wav"))
    chime(os.path.join(folder, "2005.wav"), [659, 988], 0.08, 0.4)
    # The turn clock's last seconds: 3, 2, 1 rise in pitch, 0 is a low buzz.
    beep(os.path.join(folder, "29003.wav"), 880)
    beep(os.path.join(folder, "29002.wav"), 988)
    beep(os.path.join(folder, "29001.wav"), 1175)
    S.synth(os.path.join(folder, "29000.wav"), "synth", "0.3", "sawtooth", "220", "lowpass", "1200",
            "fade", "h", "0.005", "0.3", "0.08", "norm", "-6")
    click(os.path.join(folder, "29010.wav"), 1800, 0.035)
    two_tone(os.path.join(folder, "29012.wav"), 1319, 1047)
    two_tone(os.path.join(folder, "29013.wav"), 784, 1047, 0.1)
    chime(os.path.join(folder, "29014.wav"), [523, 784], 0.06, 0.3)
    chime(os.path.join(folder, "29015.wav"), [880, 1109, 1319], 0.08, 0.35)
    click(os.path.join(A.HALL_SHARE, "sound", "common", "hit.wav"))


def main():
    skin_effects()
    resource_sounds()


if __name__ == "__main__":
    main()
