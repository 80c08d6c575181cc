"""Shared steps of the sound scripts: speech with espeak-ng, shaping with sox, MP3 with lame.
Every step is deterministic: sox runs in repeatable mode (-R), lame writes no tag and no replay gain."""

import os
import subprocess
import tempfile

RATE = "22050"


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def tidy_wav(src, dst, gain_db=-1.0, tail=0.05):
    """Mono 22050 Hz 16-bit, silence trimmed at both ends, normalised, with a short fade-out."""
    run(["sox", "-R", src, "-r", RATE, "-c", "1", "-b", "16", dst,
         "silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "fade", "t", str(tail),
         "reverse", "fade", "t", "0.005", "norm", str(gain_db), "pad", "0", "0.03"])


def to_mp3(wav, mp3, kbps=24):
    os.makedirs(os.path.dirname(mp3), exist_ok=True)
    run(["lame", "--quiet", "-t", "--noreplaygain", "-m", "m", "-b", str(kbps), "--resample", "22.05", wav, mp3])


def speak(text, voice, mp3, pitch=50, speed=165):
    """Speaks Mandarin text with the given espeak-ng voice variant into a short MP3."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        wav = os.path.join(tmp, "voice.wav")
        run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, text])
        tidy_wav(raw, wav)
        to_mp3(wav, mp3)


def synth(dst, *effects, length=None):
    """sox -n synthesis into mono 22050 Hz 16-bit; effects are sox's own arguments."""
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    run(["sox", "-R", "-n", "-r", RATE, "-c", "1", "-b", "16", dst] + list(effects))


def mix(dst, *sources):
    run(["sox", "-R", "-m"] + list(sources) + ["-b", "16", dst, "norm", "-1"])


def concat(dst, *sources):
    run(["sox", "-R"] + list(sources) + ["-b", "16", dst])
