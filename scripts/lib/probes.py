# The demos' checks: each names its spot and what must stand there (the colour at given pixels of
# a picture, the share of a colour in a small box, a field of a message in the server's message
# log, a measure of the sound), prints one line "NAME: WHAT: DETAIL: ok|FAILED" and records its
# spot in probe-spots.json, from which scripts/lib/probe_mutants.py makes the wrong inputs that
# each check must reject.
import json, os, re, sys

from png_probe import load


def rgb15(colour):
    return ((colour >> 10) & 31, (colour >> 5) & 31, colour & 31)


class Probes:
    def __init__(self, dest=None):
        self.dest = dest or sys.argv[1]
        self.bad = 0
        self.spots = []
        self.pictures = {}

    def path(self, name):
        return os.path.join(self.dest, name)

    def picture(self, name):
        if name not in self.pictures:
            p = self.path(name + '.png')
            self.pictures[name] = load(p) if os.path.exists(p) else None
        return self.pictures[name]

    def pixel(self, name, x, y):
        """The 15-bit channels (r, g, b) at (x, y) of picture name."""
        w, h, bpp, rows = self.picture(name)
        return tuple(v >> 3 for v in rows[y][x * bpp:x * bpp + 3])

    def report(self, name, what, ok, detail, spot):
        spot['probe'] = '%s: %s' % (name, what)
        self.spots.append(spot)
        print('%s: %s: %s: %s' % (name, what, detail, 'ok' if ok else 'FAILED'))
        sys.stdout.flush()
        self.bad += 0 if ok else 1
        return ok

    def _picture_spot(self, name, box, colour, prev):
        return {'kind': 'picture', 'file': name + '.png', 'box': list(box), 'colour': colour,
                'prev': prev + '.png' if prev else None}

    def colour_at(self, name, what, points, colour, prev=None, tol=1, gaps=()):
        """Each of the points (x, y) of picture name stands in the 15-bit colour (each channel
        within tol), and none of the gaps does: a text's strokes and the holes of its letters, so
        that a smudge of the colour fails. prev names the step's previous picture (a wrong input the
        check must reject)."""
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        spot = self._picture_spot(name, (min(xs), min(ys), max(xs) + 1, max(ys) + 1), colour, prev)
        spot['smudge'] = bool(gaps)
        if self.picture(name) is None: return self.report(name, what, False, 'no picture', spot)
        want = rgb15(colour)
        def near(p): return all(abs(a - b) <= tol for a, b in zip(self.pixel(name, *p), want))
        off = [p for p in points if not near(p)] + [p for p in gaps if near(p)]
        detail = '0x%04x at %d pixels%s %s' % (colour, len(points), ', not at %d gaps' % len(gaps) if gaps else '',
                                               'all' if not off else 'wrong at %s' % off[:4])
        return self.report(name, what, not off, detail, spot)

    def share(self, name, what, box, colour, low, high, prev=None, tol=1):
        """The share of box's (x0, y0, x1, y1, ends excluded) pixels standing in the colour is
        between low and high: a text's strokes, a bar's fill, a pattern of a known density. With
        low 0 it checks an absence: a blanked spot is no wrong input for it, the previous picture is."""
        spot = self._picture_spot(name, box, colour, prev)
        spot['blank'] = low > 0
        if self.picture(name) is None: return self.report(name, what, False, 'no picture', spot)
        w, h, bpp, rows = self.picture(name)
        x0, y0, x1, y1 = box
        # A row's pixels at once: each channel's bytes through a table of those within tol of the
        # colour (1) and the rest (0), the three as one number each, and the pixels where all hold.
        tables = [bytes(1 if abs((v >> 3) - c) <= tol else 0 for v in range(256)) for c in rgb15(colour)]
        n = 0
        for y in range(max(0, y0), min(h, y1)):
            row = rows[y][max(0, x0) * bpp:min(w, x1) * bpp]
            n += (int.from_bytes(row[0::bpp].translate(tables[0]), 'big') &
                  int.from_bytes(row[1::bpp].translate(tables[1]), 'big') &
                  int.from_bytes(row[2::bpp].translate(tables[2]), 'big')).bit_count()
        s = n / float((x1 - x0) * (y1 - y0))
        detail = '%.5f of %s in 0x%04x (%g to %g)' % (s, box, colour, low, high)
        return self.report(name, what, low <= s <= high, detail, spot)

    def message(self, what, pattern, want, log='server-messages.log', name=None):
        """A line of the log matches pattern (a regular expression with named groups) and its
        groups hold the values of want (strings), in the last such line."""
        spot = {'kind': 'log', 'file': log, 'line': pattern, 'fields': sorted(want)}
        name = name or log
        try:
            lines = open(self.path(log), encoding='latin-1').read().splitlines()
        except OSError:
            return self.report(name, what, False, 'no %s' % log, spot)
        found = [m for m in (re.search(pattern, line) for line in lines) if m]
        if not found: return self.report(name, what, False, 'no line /%s/' % pattern, spot)
        got = {k: found[-1].group(k) for k in want}
        return self.report(name, what, got == want, ' '.join('%s=%s' % kv for kv in sorted(got.items())), spot)

    def measure(self, name, what, value, low, high, files, unit='', wrong=()):
        """A number measured from files (a sound's balance, a tone's energy) lies in [low, high].
        wrong: the forms of the files it must reject ('swap', 'silence', 'octave', 'instead:FILE')."""
        spot = {'kind': 'measure', 'files': files, 'wrong': list(wrong)}
        ok = value is not None and low <= value <= high
        detail = '%s%s (%s to %s)' % ('none' if value is None else '%.4g' % value, unit, low, high)
        return self.report(name, what, ok, detail, spot)

    def done(self):
        with open(self.path('probe-spots.json'), 'w') as f:
            json.dump(self.spots, f, indent=1)
        sys.exit(1 if self.bad else 0)
