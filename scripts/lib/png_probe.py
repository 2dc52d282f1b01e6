# Reading the client's PNG pictures back for the demos' probes: the picture's size, bytes per
# pixel and rows of bytes (colour types 2 and 6, 8 bits a channel, every filter).
import hashlib, marshal, os, struct, zlib


def load(path):
    data = open(path, 'rb').read()
    # PNG_PROBE_CACHE names a folder of pictures decoded before, by their bytes' digest: the checks
    # run again over wrong inputs decode each picture once.
    cache = os.environ.get('PNG_PROBE_CACHE')
    if cache:
        key = os.path.join(cache, hashlib.sha1(data).hexdigest())
        if os.path.exists(key):
            with open(key, 'rb') as f: w, h, bpp, rows = marshal.load(f)
            return w, h, bpp, [bytearray(r) for r in rows]
        img = decode(data)
        with open(key + '.part', 'wb') as f: marshal.dump((img[0], img[1], img[2], [bytes(r) for r in img[3]]), f)
        os.replace(key + '.part', key)
        return img
    return decode(data)


def decode(data):
    pos, idat, w, h, ctype = 8, b'', 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR': w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT': idat += body
        pos += 12 + n
    bpp = {2: 3, 6: 4}[ctype]
    raw, rows, prev, stride = zlib.decompress(idat), [], bytearray(w * bpp), w * bpp
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def count(img, box, test):
    """The pixels (r, g, b) inside box (x0, y0, x1, y1, ends excluded) for which test holds."""
    w, h, bpp, rows = img
    x0, y0, x1, y1 = box
    n = 0
    for y in range(max(0, y0), min(h, y1)):
        row = rows[y]
        for x in range(max(0, x0), min(w, x1)):
            i = x * bpp
            if test(row[i], row[i + 1], row[i + 2]): n += 1
    return n


def save(path, img):
    """Writes a picture load gave back (filter 0 on every row)."""
    w, h, bpp, rows = img
    raw = b''.join(b'\0' + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    head = struct.pack('>IIBBBBB', w, h, 8, {3: 2, 4: 6}[bpp], 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
