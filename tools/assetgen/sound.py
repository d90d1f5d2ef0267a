"""A tiny deterministic synthesizer (pure Python, 22050 Hz mono) for every sound and music
loop of the game; `lame` encodes the result as MP3.

Each effect is a recipe named after what it is for (swap whoosh, match chimes, bomb booms
that rise with the chain, praise jingles, clicks, pings ...). Music loops are a whole
number of bars so they loop without a seam."""
import math
import os
import struct
import subprocess
import tempfile
import wave

RATE = 22050
TWO_PI = 2 * math.pi


class Track:
    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.buf = [0.0] * self.n
        self._noise = 22222

    def noise(self):
        self._noise = (1103515245 * self._noise + 12345) & 0x7FFFFFFF
        return self._noise / float(0x3FFFFFFF) - 1.0

    def tone(self, start, dur, f0, f1=None, wave_="sine", vol=0.5, attack=0.005, release=None,
             vib=0.0, vib_rate=6.0, decay=None):
        """Add a note from `start` for `dur` seconds; pitch glides from f0 to f1 (exponential)."""
        f1 = f0 if f1 is None else f1
        i0 = int(start * RATE)
        cnt = int(dur * RATE)
        release = dur * 0.3 if release is None else release
        phase = 0.0
        ratio = (f1 / f0) if f0 > 0 else 1.0
        buf = self.buf
        for k in range(cnt):
            i = i0 + k
            if i >= self.n:
                break
            t = k / float(RATE)
            u = k / float(cnt)
            f = f0 * (ratio ** u)
            if vib:
                f *= 1.0 + vib * math.sin(TWO_PI * vib_rate * t)
            phase += f / RATE
            ph = phase - int(phase)
            if wave_ == "sine":
                s = math.sin(TWO_PI * ph)
            elif wave_ == "square":
                s = 1.0 if ph < 0.5 else -1.0
            elif wave_ == "saw":
                s = 2.0 * ph - 1.0
            elif wave_ == "tri":
                s = 4.0 * ph - 1.0 if ph < 0.5 else 3.0 - 4.0 * ph
            elif wave_ == "bell":
                s = math.sin(TWO_PI * ph) + 0.5 * math.sin(TWO_PI * ph * 2.76) + 0.25 * math.sin(TWO_PI * ph * 5.4)
                s *= 0.6
            else:
                s = self.noise()
            # envelope
            if t < attack:
                e = t / attack
            elif decay is not None:
                e = math.exp(-(t - attack) / decay)
            else:
                e = 1.0
            rem = dur - t
            if rem < release:
                e *= max(0.0, rem / release)
            buf[i] += s * e * vol

    def noise_burst(self, start, dur, vol=0.5, cutoff0=4000, cutoff1=None, decay=None, attack=0.002):
        """Low-passed noise; the cut-off glides from cutoff0 to cutoff1 (booms, whooshes)."""
        cutoff1 = cutoff0 if cutoff1 is None else cutoff1
        i0 = int(start * RATE)
        cnt = int(dur * RATE)
        y = 0.0
        buf = self.buf
        for k in range(cnt):
            i = i0 + k
            if i >= self.n:
                break
            u = k / float(cnt)
            fc = cutoff0 + (cutoff1 - cutoff0) * u
            a = 1.0 - math.exp(-TWO_PI * fc / RATE)
            y += a * (self.noise() - y)
            t = k / float(RATE)
            e = (t / attack) if t < attack else (math.exp(-(t - attack) / decay) if decay else 1.0)
            e *= min(1.0, (cnt - k) / (0.02 * RATE + 1))
            buf[i] += y * e * vol

    def samples(self, peak=0.89):
        m = max(1e-9, max(abs(x) for x in self.buf))
        g = peak / m if m > peak else 1.0
        return [int(max(-1.0, min(1.0, x * g)) * 32767) for x in self.buf]


def write_mp3(track, path, bitrate=64):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd, wav_path = tempfile.mkstemp(suffix=".wav")
    os.close(fd)
    try:
        w = wave.open(wav_path, "wb")
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        s = track.samples()
        w.writeframes(struct.pack("<%dh" % len(s), *s))
        w.close()
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", str(bitrate), wav_path, path],
                       check=True, stdin=subprocess.DEVNULL)
    finally:
        os.unlink(wav_path)
    return [path]


def hz(note):
    """'C4', 'F#5', 'Bb3' -> frequency."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = names[note[0]]
    rest = note[1:]
    if rest and rest[0] in "#b":
        n += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((n + (octave - 4) * 12) / 12.0)


def arp(t, start, notes, step, dur, wave_="bell", vol=0.35, decay=0.25):
    for i, n in enumerate(notes):
        t.tone(start + i * step, dur, hz(n), wave_=wave_, vol=vol, decay=decay, release=dur * 0.3)


# ----------------------------------------------------------------------------- effects

def fx_click(t):
    t.tone(0, 0.05, 1800, 900, "sine", 0.6, 0.001, decay=0.015)
    t.noise_burst(0, 0.02, 0.25, 6000, decay=0.005)


def fx_swap(t):
    t.noise_burst(0, 0.28, 0.5, 500, 3500, attack=0.08)
    t.tone(0, 0.25, 320, 640, "tri", 0.25, 0.05)


def fx_match(t):
    arp(t, 0, ["E6", "G6"], 0.07, 0.3)


def fx_match5(t):
    arp(t, 0, ["C6", "E6", "G6", "C7"], 0.06, 0.45, vol=0.32)
    t.tone(0.2, 0.4, hz("C7") * 1.5, wave_="sine", vol=0.12, decay=0.15)


def fx_levelup(t):
    t.tone(0, 0.2, 420, 1300, "tri", 0.45, 0.005, release=0.06)
    t.tone(0.12, 0.15, 1300, 1700, "sine", 0.25, decay=0.06)


def fx_boom(t, big=1.0, pitch=1.0):
    t.noise_burst(0, 0.7 * big, 0.9, 3000 * pitch, 200, decay=0.18 * big)
    t.tone(0, 0.6 * big, 110 * pitch, 38 * pitch, "sine", 0.8, 0.002, decay=0.2 * big)


def fx_power(t):
    t.tone(0, 0.4, 1600, 180, "saw", 0.35, 0.002, decay=0.18)
    t.tone(0, 0.4, 1610, 185, "saw", 0.25, 0.002, decay=0.18)
    t.noise_burst(0, 0.35, 0.25, 6000, 800, decay=0.1)


def fx_ice(t):
    t.noise_burst(0, 0.35, 0.5, 9000, 4000, decay=0.06)
    for i, f in enumerate((2600, 3300, 2900, 3900, 3100)):
        t.tone(0.02 + i * 0.045, 0.25, f, wave_="sine", vol=0.22, decay=0.05)


def fx_stone_true(t):
    for i in range(6):
        t.noise_burst(i * 0.05, 0.15, 0.55 - i * 0.06, 1500, 400, decay=0.04)
    t.tone(0, 0.3, 140, 60, "sine", 0.5, decay=0.08)


def fx_hammer(t):
    t.tone(0, 0.3, 170, 55, "sine", 0.9, 0.001, decay=0.07)
    t.noise_burst(0, 0.12, 0.5, 2500, 600, decay=0.03)


def fx_drop(t):
    t.tone(0, 0.12, 650, 220, "sine", 0.45, 0.002, decay=0.05)


def fx_winmove(t):
    arp(t, 0, ["G6", "C7", "E7"], 0.05, 0.22, vol=0.28, decay=0.08)


def fx_eat(t):
    for i in range(3):
        t.noise_burst(i * 0.16, 0.1, 0.6, 1800, 900, decay=0.03)
        t.tone(i * 0.16, 0.08, 220, 160, "square", 0.12, decay=0.03)


def fx_switch(t):
    for i in range(8):
        t.noise_burst(i * 0.07, 0.05, 0.35, 5000, decay=0.012)
        t.tone(i * 0.07, 0.05, 500 + 90 * i, wave_="tri", vol=0.2, decay=0.02)


def fx_collect(t):
    t.tone(0, 0.35, hz("G6"), wave_="bell", vol=0.4, decay=0.12)
    t.tone(0.06, 0.35, hz("C7"), wave_="bell", vol=0.35, decay=0.12)


def fx_level_fail(t):
    for i, (n, d) in enumerate((("G4", 0.35), ("F#4", 0.35), ("F4", 0.35), ("E4", 0.8))):
        t.tone(i * 0.35, d, hz(n), wave_="saw", vol=0.28, attack=0.03, vib=0.012 if i == 3 else 0.0)
        t.tone(i * 0.35, d, hz(n) / 2, wave_="tri", vol=0.2, attack=0.03)


def fx_form(t):
    t.tone(0, 0.5, hz("A5"), wave_="bell", vol=0.4, decay=0.2)
    t.tone(0.12, 0.5, hz("E6"), wave_="bell", vol=0.35, decay=0.2)


def fx_steal(t):
    t.tone(0, 0.35, 900, 180, "tri", 0.45, 0.003, vib=0.05, vib_rate=18)
    t.noise_burst(0, 0.2, 0.2, 3000, 600, attack=0.05)


def fx_dizzy(t):
    t.tone(0, 1.0, 700, 300, "sine", 0.35, 0.02, vib=0.12, vib_rate=7)
    t.tone(0, 1.0, 1050, 450, "tri", 0.18, 0.02, vib=0.12, vib_rate=9)


def fx_prop_bomb(t):
    fx_boom(t, 1.3, 0.8)
    t.noise_burst(0.05, 0.4, 0.3, 8000, 2000, decay=0.1)


def fx_wand(t):
    notes = ["C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7"]
    for i, n in enumerate(notes):
        t.tone(i * 0.06, 0.35, hz(n), wave_="sine", vol=0.22, decay=0.1)
    t.noise_burst(0, 0.7, 0.08, 9000, attack=0.2)


def fx_prop_collect(t):
    t.tone(0, 0.15, 300, 900, "sine", 0.5, 0.002, release=0.05)
    arp(t, 0.12, ["E6", "A6", "C#7"], 0.06, 0.3, vol=0.25)


def fx_interface(t):
    t.noise_burst(0, 0.2, 0.3, 800, 3000, attack=0.08)
    t.tone(0.12, 0.3, hz("C6"), wave_="bell", vol=0.3, decay=0.12)


def fx_ping_star(t):
    t.tone(0, 0.45, hz("E7"), wave_="bell", vol=0.4, decay=0.15)
    t.tone(0.03, 0.4, hz("B7"), wave_="sine", vol=0.15, decay=0.1)


def fx_level_complete(t):
    arp(t, 0, ["C5", "E5", "G5"], 0.12, 0.3, wave_="square", vol=0.18, decay=0.2)
    t.tone(0.36, 0.8, hz("C6"), wave_="square", vol=0.18, attack=0.01)
    t.tone(0.36, 0.8, hz("E5"), wave_="tri", vol=0.25, attack=0.01)


def fx_so_cool(t):
    arp(t, 0, ["G5", "C6", "E6", "G6", "C7"], 0.1, 0.5, vol=0.3, decay=0.25)
    t.noise_burst(0.5, 0.9, 0.12, 5000, 2000, attack=0.2)
    t.tone(0.5, 0.9, hz("C6"), wave_="tri", vol=0.2, attack=0.05)


def fx_fail(t):
    for i, n in enumerate(("E5", "D#5", "D5")):
        t.tone(i * 0.25, 0.3, hz(n), wave_="square", vol=0.15, attack=0.01)
    t.tone(0.75, 0.7, hz("C#5"), wave_="square", vol=0.15, attack=0.01, vib=0.02)


def fx_victory(t):
    seq = [("C5", 0.15), ("C5", 0.15), ("C5", 0.15), ("C5", 0.45), ("G#4", 0.45), ("A#4", 0.45),
           ("C5", 0.25), ("A#4", 0.12), ("C5", 0.8)]
    at = 0.0
    for n, d in seq:
        t.tone(at, d * 0.95, hz(n), wave_="square", vol=0.16, attack=0.005)
        t.tone(at, d * 0.95, hz(n) / 2, wave_="tri", vol=0.25, attack=0.005)
        at += d


def fx_gold(t):
    t.tone(0, 0.08, hz("B5"), wave_="square", vol=0.2, release=0.01)
    t.tone(0.08, 0.3, hz("E6"), wave_="square", vol=0.2, decay=0.1)
    t.tone(0.08, 0.3, hz("E7"), wave_="sine", vol=0.1, decay=0.08)


def fx_praise(t, level):
    notes = {2: ["C6", "G6"], 3: ["C6", "E6", "G6"], 4: ["C6", "E6", "G6", "C7"]}[level]
    arp(t, 0, notes, 0.09, 0.45, vol=0.3, decay=0.2)
    t.tone(0.09 * len(notes), 0.5, hz(notes[-1]), wave_="tri", vol=0.2, attack=0.02)
    if level >= 3:
        t.noise_burst(0.1, 0.6, 0.06 * level, 8000, attack=0.15)


def fx_chain_bomb(t, n):
    """Bomb-chain booms: each step of the chain booms and chimes a step higher."""
    fx_boom(t, 0.8, 1.0 + 0.12 * n)
    base = ["C6", "E6", "G6", "C7"][min(3, n - 1)]
    t.tone(0.05, 0.4, hz(base), wave_="bell", vol=0.3, decay=0.15)


def fx_five(t):
    t.tone(0, 0.6, 200, 1600, "saw", 0.2, 0.01, decay=0.3)
    arp(t, 0.25, ["C6", "E6", "G6", "B6", "D7"], 0.05, 0.4, vol=0.25)


def fx_shackle(t):
    for i, f in enumerate((1250, 1870, 2710)):
        t.tone(0, 0.4, f, wave_="sine", vol=0.25 - i * 0.05, decay=0.08)
    t.tone(0.12, 0.3, 1560, wave_="sine", vol=0.2, decay=0.06)
    t.noise_burst(0, 0.08, 0.4, 7000, decay=0.02)


EFFECTS = {
    "click": (0.1, fx_click), "swap": (0.3, fx_swap), "match": (0.45, fx_match),
    "match5": (0.7, fx_match5), "levelup": (0.3, fx_levelup), "pepper_bomb": (0.75, lambda t: fx_boom(t)),
    "power": (0.45, fx_power), "ice": (0.5, fx_ice), "stone_true": (0.55, fx_stone_true),
    "hammer": (0.35, fx_hammer), "drop": (0.15, fx_drop), "winmove": (0.35, fx_winmove),
    "eat": (0.55, fx_eat), "switch": (0.65, fx_switch), "collect": (0.45, fx_collect),
    "level_fail": (1.9, fx_level_fail), "form": (0.7, fx_form), "steal": (0.45, fx_steal),
    "dizzy": (1.05, fx_dizzy), "prop_bomb": (1.0, fx_prop_bomb), "wand": (0.9, fx_wand),
    "prop_collect": (0.55, fx_prop_collect), "interface": (0.45, fx_interface),
    "ping_star": (0.5, fx_ping_star), "level_complete": (1.25, fx_level_complete),
    "so_cool": (1.5, fx_so_cool), "fail": (1.5, fx_fail), "victory": (3.2, fx_victory),
    "gold": (0.4, fx_gold), "praise2": (0.8, lambda t: fx_praise(t, 2)),
    "praise3": (0.9, lambda t: fx_praise(t, 3)), "praise4": (1.1, lambda t: fx_praise(t, 4)),
    "chain1": (0.75, lambda t: fx_chain_bomb(t, 1)), "chain2": (0.75, lambda t: fx_chain_bomb(t, 2)),
    "chain3": (0.75, lambda t: fx_chain_bomb(t, 3)), "chain4": (0.75, lambda t: fx_chain_bomb(t, 4)),
    "five": (0.75, fx_five), "shackle": (0.45, fx_shackle),
}


# ----------------------------------------------------------------------------- music

SONGS = {
    # bpm, bars, chord roots (one per bar), melody (note or None per eighth), style
    "map": (96, 8, ["C3", "A2", "F2", "G2", "C3", "A2", "F2", "G2"],
            "E5 . G5 . A5 G5 E5 . D5 . E5 . C5 . . . A4 . C5 . D5 . E5 . F5 E5 D5 . C5 . D5 . "
            "E5 . G5 . A5 . C6 . A5 G5 E5 . D5 . C5 . A4 . C5 . D5 . E5 D5 C5 . B4 . C5 . . .", "soft"),
    "game": (124, 8, ["A2", "F2", "C3", "G2", "A2", "F2", "C3", "E2"],
             "A4 C5 E5 C5 A4 C5 E5 G5 F5 E5 C5 A4 C5 . . . G4 C5 E5 G5 E5 C5 G4 C5 D5 E5 D5 B4 G4 . . . "
             "A4 C5 E5 A5 G5 E5 C5 E5 F5 A5 G5 F5 E5 D5 C5 . E5 . C5 . G4 . C5 D5 E5 . G#4 . B4 . . .", "bright"),
    "win": (132, 6, ["C3", "F2", "G2", "C3", "F2", "G2"],
            "C5 E5 G5 C6 . G5 C6 . A5 F5 C5 F5 A5 . C6 . B5 G5 D5 G5 B5 . D6 . "
            "C6 . G5 . E5 . C5 . F5 A5 C6 F6 . C6 A5 . G5 B5 D6 G6 . F6 D6 B5", "fanfare"),
}


def chord(root):
    f = hz(root)
    return [f, f * 2 ** (4 / 12.0), f * 2 ** (7 / 12.0)]


def render_song(key):
    bpm, bars, roots, mel, style = SONGS[key]
    beat = 60.0 / bpm
    bar = beat * 4
    t = Track(bars * bar)
    minor = key == "game"
    for b, root in enumerate(roots):
        s = b * bar
        f = hz(root)
        third = 2 ** ((3 if minor and b % 4 in (0,) else 4) / 12.0)
        # bass on the beats
        for k in range(4):
            fb = f if k % 2 == 0 else f * 1.5
            t.tone(s + k * beat, beat * 0.9, fb, wave_="tri", vol=0.32, attack=0.005, release=beat * 0.3)
        # chords: soft pads (map), off-beat stabs (game), held brass (win)
        if style == "soft":
            for cf in (f * 2, f * 2 * third, f * 3):
                t.tone(s, bar, cf, wave_="sine", vol=0.07, attack=0.3, release=0.4)
        elif style == "bright":
            for k in range(4):
                for cf in (f * 2, f * 2 * third, f * 3):
                    t.tone(s + k * beat + beat / 2, beat * 0.3, cf * 2, wave_="square", vol=0.028, attack=0.003,
                           release=0.05)
        else:
            for cf in (f * 2, f * 2 * third, f * 3):
                t.tone(s, bar * 0.95, cf * 2, wave_="saw", vol=0.03, attack=0.02, release=0.2)
        # drums
        for k in range(4):
            if style != "soft" or k % 2 == 0:
                t.tone(s + k * beat, 0.12, 130, 45, "sine", 0.45, 0.001, decay=0.04)
            if k % 2 == 1:
                t.noise_burst(s + k * beat, 0.12, 0.18 if style != "soft" else 0.08, 5000, decay=0.03)
            if style == "bright":
                t.noise_burst(s + k * beat + beat / 2, 0.04, 0.06, 9000, decay=0.01)
    notes = mel.split()
    eighth = beat / 2
    i = 0
    while i < len(notes):
        n = notes[i]
        j = i + 1
        while j < len(notes) and notes[j] == ".":
            j += 1
        if n != ".":
            d = eighth * (j - i)
            w = {"soft": "tri", "bright": "square", "fanfare": "square"}[style]
            v = {"soft": 0.2, "bright": 0.1, "fanfare": 0.12}[style]
            t.tone(i * eighth, d * 0.92, hz(n), wave_=w, vol=v, attack=0.01, release=min(0.08, d * 0.3),
                   vib=0.004)
            t.tone(i * eighth, d * 0.92, hz(n) * 2, wave_="sine", vol=v * 0.3, attack=0.01, release=0.05)
        i = j
    return t


def make_sound(path, recipe=None, song=None):
    if song:
        return write_mp3(render_song(song), path, 96)
    seconds, fn = EFFECTS[recipe]
    t = Track(seconds)
    fn(t)
    return write_mp3(t, path, 64)
