"""The converter of PNG pictures into the Windows program's icon and image strips."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SCRIPT = os.environ.get("KONNEXA_WIN32_IMAGES",
                        os.path.join(os.path.dirname(__file__), "..", "..", "scripts",
                                     "win32-images"))


def png_bytes(width, height, pixel, colour_type=6, row_filter=0):
    """A PNG of one colour; pixel is (r, g, b, a) and each row uses the given filter."""
    channels = {2: 3, 6: 4}[colour_type]
    sample = bytes(pixel[:channels])
    raw = bytearray()
    for y in range(height):
        line = sample * width
        if row_filter == 1:  # Sub: each byte minus the one a pixel to the left
            line = bytes(b if i < channels else (b - line[i - channels]) & 0xFF
                         for i, b in enumerate(line))
        elif row_filter == 2 and y > 0:  # Up: minus the byte above, equal here
            line = bytes(len(line))
        raw.append(row_filter if (row_filter != 2 or y > 0) else 0)
        raw += line

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


class Win32ImagesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def picture(self, name, *args, **kwargs):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as file:
            file.write(png_bytes(*args, **kwargs))
        return path

    def run_converter(self, *arguments):
        return subprocess.run([sys.executable, SCRIPT, *arguments], capture_output=True,
                              text=True, check=False)

    def test_icon_holds_every_size_small_ones_as_bitmaps_and_256_as_png(self):
        small = self.picture("16.png", 16, 16, (255, 0, 0, 128))
        large = self.picture("256.png", 256, 256, (0, 0, 255, 255))
        target = os.path.join(self.folder.name, "out.ico")
        result = self.run_converter("ico", target, small, large)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, "rb") as file:
            data = file.read()

        self.assertEqual(struct.unpack_from("<HHH", data, 0), (0, 1, 2))
        entries = [struct.unpack_from("<BBBBHHII", data, 6 + 16 * i) for i in range(2)]
        self.assertEqual(entries[0][:6], (16, 16, 0, 0, 1, 32))
        self.assertEqual(entries[1][:6], (0, 0, 0, 0, 1, 32))  # 0 stands for 256
        for entry in entries:
            self.assertLessEqual(entry[7] + entry[6], len(data))

        size, offset = entries[0][6], entries[0][7]
        header = struct.unpack_from("<IiiHHI", data, offset)
        self.assertEqual(header, (40, 16, 32, 1, 32, 0))  # height counts the mask too
        mask_size = 16 * 4  # 16 rows of 32 bits
        self.assertEqual(size, 40 + 16 * 16 * 4 + mask_size)
        # Blue, green, red, alpha; the alpha is kept, not premultiplied.
        self.assertEqual(data[offset + 40:offset + 44], bytes((0, 0, 255, 128)))
        # No pixel is fully transparent, so the mask is clear.
        self.assertEqual(data[offset + size - mask_size:offset + size], bytes(mask_size))

        self.assertEqual(data[entries[1][7]:entries[1][7] + 8], b"\x89PNG\r\n\x1a\n")

    def test_strip_puts_the_pictures_side_by_side_bottom_row_first(self):
        red = self.picture("a.png", 4, 2, (255, 0, 0, 255), row_filter=1)
        clear = self.picture("b.png", 4, 2, (0, 255, 0, 0), row_filter=2)
        rgb = self.picture("c.png", 4, 2, (1, 2, 3, 255), colour_type=2)
        target = os.path.join(self.folder.name, "out.bmp")
        result = self.run_converter("strip", target, red, clear, rgb)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, "rb") as file:
            data = file.read()

        magic, file_size, _, _, pixel_offset = struct.unpack_from("<2sIHHI", data, 0)
        self.assertEqual((magic, file_size), (b"BM", len(data)))
        width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
        self.assertEqual((width, height, planes, bits, compression), (12, 2, 1, 32, 0))
        row = data[pixel_offset:pixel_offset + 12 * 4]
        self.assertEqual(row[0:4], bytes((0, 0, 255, 255)))
        self.assertEqual(row[16:20], bytes((0, 255, 0, 0)))
        self.assertEqual(row[32:36], bytes((3, 2, 1, 255)))
        self.assertEqual(len(data), pixel_offset + 12 * 2 * 4)

    def test_refuses_what_it_cannot_pack(self):
        target = os.path.join(self.folder.name, "out")
        not_png = os.path.join(self.folder.name, "x.png")
        with open(not_png, "wb") as file:
            file.write(b"GIF89a")
        cases = [
            ("ico", [not_png], "not a PNG"),
            ("ico", [self.picture("wide.png", 4, 2, (0, 0, 0, 255))], "square"),
            ("strip", [self.picture("s1.png", 2, 2, (0, 0, 0, 255)),
                       self.picture("s2.png", 4, 4, (0, 0, 0, 255))], "one size"),
            ("ico", [os.path.join(self.folder.name, "missing.png")], "missing.png"),
        ]
        for command, sources, message in cases:
            with self.subTest(message=message):
                result = self.run_converter(command, target, *sources)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    unittest.main()
