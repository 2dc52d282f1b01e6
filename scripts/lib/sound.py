# The demos' sound measures over a capture of the client's output (S16 stereo at the device's rate,
# as SDL's disk driver writes it): each channel brought down to 4000 samples a second by sox, the
# strength of a single pitch by Goertzel's filter over quarter seconds.
import array, hashlib, math, os, re, subprocess

RATE = 4000
_channels = {}  # (the capture's digest, its rate, channel): the samples
_tones = {}  # (the samples' id, pitch, window, first and last sample): (the samples, the strength)


class Capture:
    def __init__(self, dest, log='client.log'):
        self.dest = dest
        m = re.search(r'at (\d+) Hz', self.text(log))
        self.rate = int(m.group(1)) if m else 48000
        self.channels = {}

    def path(self, name):
        return os.path.join(self.dest, name)

    def text(self, name):
        return open(self.path(name), encoding='latin-1').read() if os.path.exists(self.path(name)) else ''

    def seconds(self, raw):
        return os.path.getsize(self.path(raw)) / (4.0 * self.rate) if os.path.exists(self.path(raw)) else 0

    def channel(self, raw, ch):
        """Channel ch (1 left, 2 right) of capture raw at 4000 samples a second (a capture of the
        same bytes read before is not brought down again)."""
        if (raw, ch) not in self.channels:
            key = (hashlib.sha1(open(self.path(raw), 'rb').read()).digest(), self.rate, ch) \
                if os.path.exists(self.path(raw)) else None
            if key in _channels:
                self.channels[(raw, ch)] = _channels[key]
                return _channels[key]
            a = array.array('h')
            if os.path.exists(self.path(raw)):
                # -D: no dither, so that silence stays silence (dither's noise has every pitch)
                data = subprocess.run(['sox', '-D', '-t', 'raw', '-r', str(self.rate), '-e', 'signed', '-b', '16', '-c', '2',
                                       self.path(raw), '-t', 'raw', '-e', 'signed', '-b', '16', '-c', '1', '-', 'remix',
                                       str(ch), 'rate', str(RATE)], stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL).stdout
                a.frombytes(data[:len(data) // 2 * 2])
            self.channels[(raw, ch)] = a
            if key is not None: _channels[key] = a
        return self.channels[(raw, ch)]

    def tone(self, raw, hz, ch=1, win=1000, start=0.0, end=None):
        """The RMS strength of pitch hz in channel ch of raw, over the seconds from start to end
        (default: to the capture's end), in quarter seconds."""
        s, k, total, n = self.channel(raw, ch), 2 * math.cos(2 * math.pi * hz / RATE), 0.0, 0
        a, b = int(start * RATE), len(s) if end is None else min(len(s), int(end * RATE))
        key = (id(s), hz, win, a, b)  # the samples stay in _channels, so their id stays theirs
        if key in _tones and _tones[key][0] is s: return _tones[key][1]
        for i in range(max(0, a), b - win + 1, win):
            p1 = p2 = 0.0
            for x in s[i:i + win]:
                p1, p2 = x + k * p1 - p2, p1
            total += p1 * p1 + p2 * p2 - k * p1 * p2
            n += 1
        value = math.sqrt(total / max(1, n)) / win / 32768
        _tones[key] = (s, value)
        return value

    def onset(self, raw, ch=1, floor=200):
        """The second at which channel ch first rises above floor, or None."""
        return next((i / float(RATE) for i, v in enumerate(self.channel(raw, ch)) if abs(v) > floor), None)


def ratio(a, b):
    return a / b if b > 0 else (1e9 if a > 0 else 0.0)


def note(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)
