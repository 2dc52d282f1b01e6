# Reading the client's PNG pictures back for the demos' probes: the picture's size, bytes per
# pixel and rows of bytes (colour types 2 and 6, 8 bits a channel, every filter).
import hashlib, struct, zlib


_decoded = {}


def load(path):
    """The picture at path; one decoded before from the same bytes is not decoded again (its rows
    are shared: read them, or copy them to change them)."""
    data = open(path, 'rb').read()
    key = hashlib.sha1(data).digest()
    if key not in _decoded: _decoded[key] = decode(data)
    return _decoded[key]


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
    low, high = int.from_bytes(b'\x7f' * stride, 'little'), int.from_bytes(b'\x80' * stride, 'little')
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 2:  # each byte plus the one above, mod 256: a whole row as one number
            a, b = int.from_bytes(line, 'little'), int.from_bytes(prev, 'little')
            line = bytearray((((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(stride, 'little'))
        for i in range(stride if f in (1, 3, 4) else 0):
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
