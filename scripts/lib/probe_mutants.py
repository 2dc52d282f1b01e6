# Shows that a demo's checks can fail: runs the demo's checks (`DEMO --probes FOLDER`) over copies
# of a folder the demo wrote, each with one wrong input at one check's spot, and requires that
# check to fail on it. The wrong inputs, from each check's spot in probe-spots.json:
#   picture: the spot blanked (filled with a colour far from the one looked for), the step's
#            previous picture in place of this one (when the check names it), and for a text with
#            its letters' holes the spot smudged (filled with the letters' colour)
#   log:     each field the check reads changed in the lines it looks at
#   file:    each byte it names changed
#   measure: the sound's wrong forms the check names (channels swapped, silence, an octave up at
#            twice the pace, another capture in its place)
#
#   python3 scripts/lib/probe_mutants.py DEMO-SCRIPT FOLDER
# Prints each check with its wrong inputs and whether each was caught; exits 1 when the checks
# fail on the folder itself or a wrong input passed.
# The wrong inputs test the checks, not the client: a build whose tests set
# MORAVEL_DEMO_MUTANTS=0 (the sanitizer build: the normal build's ctest runs them) skips them.
import contextlib, io, json, os, re, shutil, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_probe import load, save
import png_probe

demo, folder = sys.argv[1], sys.argv[2]
if os.environ.get('MORAVEL_DEMO_MUTANTS') == '0':
    print('the wrong inputs are not run in this build (MORAVEL_DEMO_MUTANTS=0)')
    sys.exit(0)


def checks_of(script):
    """The python of the demo's checks: the body of its demo_checks' heredoc."""
    lines = open(script, encoding='utf-8').read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.strip() == "demo_probe <<'PROBE'")
    end = next(i for i in range(start + 1, len(lines)) if lines[i] == 'PROBE')
    return compile('\n'.join(lines[start + 1:end]) + '\n', script + ' (checks)', 'exec')


def run(dest):
    """The checks' lines over dest. They run in this process, as the demo's --probes runs them in
    its own: the pictures and captures read before are decoded once (by their bytes)."""
    out = io.StringIO()
    argv = sys.argv
    sys.argv = [demo, dest]
    try:
        with contextlib.redirect_stdout(out):
            exec(CHECKS, {'__name__': '__main__'})
    except SystemExit:
        pass
    except Exception as e:  # a check that breaks on a wrong input leaves its line out: not caught
        print('the checks stopped on %s: %r' % (dest, e), file=sys.stderr)
    finally:
        sys.argv = argv
    return out.getvalue().splitlines()


def verdict(lines, probe):
    """True when the check named probe ("NAME: WHAT") passed, False when it failed, None when absent."""
    for line in lines:
        if line.startswith(probe + ': '): return line.endswith(': ok')
    return None


def blank(dest, spot, smudge=False):
    path = os.path.join(dest, spot['file'])
    w, h, bpp, rows = load(path)
    rows = [bytearray(row) for row in rows]
    r, g, b = ((spot['colour'] >> 10) & 31, (spot['colour'] >> 5) & 31, spot['colour'] & 31)
    fill = (r << 3, g << 3, b << 3) if smudge else (255 if r < 16 else 0, 255 if g < 16 else 0, 255 if b < 16 else 0)
    x0, y0, x1, y1 = spot['box']
    for y in range(max(0, y0), min(h, y1)):
        for x in range(max(0, x0), min(w, x1)):
            rows[y][x * bpp:x * bpp + 3] = bytes(fill)
    save(path, (w, h, bpp, rows))


def previous(dest, spot):
    shutil.copyfile(os.path.join(dest, spot['prev']), os.path.join(dest, spot['file']))


def change_field(dest, spot, field):
    path = os.path.join(dest, spot['file'])
    lines = open(path, encoding='latin-1').read().splitlines()

    def changed(text):
        # a digit one up (9 to 0), a letter another: the value read differs, the line's form not
        for i in range(len(text) - 1, -1, -1):
            c = text[i]
            if c.isdigit(): return text[:i] + str((int(c) + 1) % 10) + text[i + 1:]
            if c.isalpha(): return text[:i] + ('x' if c != 'x' else 'y') + text[i + 1:]
        return text + 'x'
    for k, line in enumerate(lines):
        m = re.search(spot['line'], line)
        if m and m.group(field) is not None:
            lines[k] = line[:m.start(field)] + changed(m.group(field)) + line[m.end(field):]
    open(path, 'w', encoding='latin-1').write('\n'.join(lines) + '\n')


def change_byte(dest, spot, offset):
    path = os.path.join(dest, spot['file'])
    data = bytearray(open(path, 'rb').read())
    data[offset] = (data[offset] + 1) & 255
    open(path, 'wb').write(data)


def sound(dest, spot, form):
    for name in spot['files']:
        path = os.path.join(dest, name)
        data = bytearray(open(path, 'rb').read())
        data = data[:len(data) // 4 * 4]
        if form.startswith('instead:'):  # another capture in its place
            data = open(os.path.join(dest, form[len('instead:'):]), 'rb').read()
        elif form == 'silence':
            data = bytearray(len(data))
        elif form == 'swap':  # S16 stereo: left and right exchanged
            for i in range(0, len(data), 4):
                data[i:i + 4] = data[i + 2:i + 4] + data[i:i + 2]
        elif form == 'octave':  # every other frame: the same sound an octave up, at twice the pace
            data = b''.join(data[i:i + 4] for i in range(0, len(data), 8))
        open(path, 'wb').write(data)


def wrong_inputs(spot):
    if spot['kind'] == 'picture':
        if spot.get('blank', True): yield 'the spot blanked', lambda d: blank(d, spot)
        if spot.get('prev'): yield 'the previous picture (%s)' % spot['prev'], lambda d: previous(d, spot)
        if spot.get('smudge'): yield 'the spot smudged', lambda d: blank(d, spot, smudge=True)
    elif spot['kind'] == 'log':
        for f in spot['fields']: yield 'its field %s changed' % f, lambda d, f=f: change_field(d, spot, f)
    elif spot['kind'] == 'file':
        for o in spot.get('offsets', []): yield 'its byte %d changed' % o, lambda d, o=o: change_byte(d, spot, o)
    elif spot['kind'] == 'measure':
        for form in spot.get('wrong', []): yield 'the sound: %s' % form, lambda d, form=form: sound(d, spot, form)


CHECKS = checks_of(demo)
work = tempfile.mkdtemp(prefix='probe-mutants.')
try:
    base = os.path.join(work, 'base')
    shutil.copytree(folder, base)
    lines = run(base)
    spots = json.load(open(os.path.join(base, 'probe-spots.json')))
    bad = [s['probe'] for s in spots if not verdict(lines, s['probe'])]
    if bad or not spots:
        print('the checks do not pass on %s itself: %s' % (folder, bad or 'no checks'))
        sys.exit(1)
    # Each wrong input is made in the copy itself, and the files it changed are put back after.
    missed = caught = 0
    for spot in spots:
        tried = 0
        for label, mutate in wrong_inputs(spot):
            touched = spot.get('files') or [spot['file']]
            kept = {name: open(os.path.join(base, name), 'rb').read() for name in touched
                    if os.path.exists(os.path.join(base, name))}
            mutate(base)
            ok = verdict(run(base), spot['probe'])
            for name, data in kept.items():
                with open(os.path.join(base, name), 'wb') as f: f.write(data)
            tried += 1
            if ok is False: caught += 1
            else: missed += 1
            print('%s: %s: %s' % (spot['probe'], label, 'caught' if ok is False else 'PASSED (missed)'))
        if not tried:
            print('%s: no wrong input made: MISSED' % spot['probe'])
            missed += 1
    print('%s: %d checks, %d wrong inputs, %d caught, %d missed' %
          (os.path.basename(demo), len(spots), caught + missed, caught, missed))
    sys.exit(1 if missed else 0)
finally:
    shutil.rmtree(work, ignore_errors=True)
