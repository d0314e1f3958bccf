"""How the stub is linked. Its copy of zlib, whose functions were given sections of their own so
that the stub links only those it calls, still deflates to exactly the bytes of the system's
zlib (which the builder uses, and which a delta's rebuilt chunks must match) and inflates what it
deflated, and the functions the stub never calls are left out. The C runtime's unwind tables are
left out too, all but the two that begin and end the list of tables."""

import os
import random
import re
import zlib

import ondrix_e2e as e2e

# zlib's entry points the stub calls none of: with a section each they are not linked.
NOT_CALLED = ("deflateCopy", "deflateParams", "deflateSetDictionary", "deflateBound",
              "deflatePrime", "deflateTune", "inflateSync", "inflateCopy",
              "inflateSetDictionary", "inflateGetHeader", "adler32_combine")
CALLED = ("deflate", "deflateEnd", "deflateInit2_", "inflate", "inflateEnd", "inflate_fast",
          "adler32", "_tr_flush_block")

# (level, window bits, memory level, strategy): every compression function of deflate.c
# (fast for 1 to 3, slow for 4 to 9, stored, run-length, Huffman only) and the header fields.
PARAMETERS = [
    (1, 15, 8, zlib.Z_DEFAULT_STRATEGY),
    (3, 15, 8, zlib.Z_DEFAULT_STRATEGY),
    (4, 15, 8, zlib.Z_DEFAULT_STRATEGY),
    (6, 15, 8, zlib.Z_DEFAULT_STRATEGY),
    (9, 15, 8, zlib.Z_DEFAULT_STRATEGY),
    (9, 15, 9, zlib.Z_FILTERED),
    (6, 15, 8, zlib.Z_RLE),
    (6, 15, 8, zlib.Z_HUFFMAN_ONLY),
    (5, 15, 8, zlib.Z_FIXED),
    (7, 9, 1, zlib.Z_DEFAULT_STRATEGY),
    (2, 12, 4, zlib.Z_DEFAULT_STRATEGY),
]


def sample():
    """Code, text, runs and noise, several hundred kilobytes: long matches, short ones, stored
    blocks."""
    rng = random.Random(26)
    with open(e2e.win32_exe("stub"), "rb") as f:
        code = f.read()
    words = [bytes(rng.choice(b"etaoinshrdlu") for _ in range(rng.randint(2, 9)))
             for _ in range(300)]
    text = b" ".join(rng.choice(words) for _ in range(40000))
    noise = bytes(rng.getrandbits(8) for _ in range(70000))
    return code + text + b"\0" * 50000 + noise + code[:90000]


def placed_map():
    """The part of the stub's link map that lists what was placed."""
    with open(os.path.join(e2e.WIN32_BUILD, "stub.map")) as f:
        return f.read().split("Linker script and memory map", 1)[1]


class StubZlibTest(e2e.E2ETestCase):

    def deflate_in_the_stub_copy(self, data, level, window, memory, strategy):
        source, target = self.path("in.bin"), self.path("out.z")
        with open(source, "wb") as f:
            f.write(data)
        result = e2e.run_wine(e2e.win32_exe("zlib_probe"), [
            "--in=" + e2e.wine_path(source), "--out=" + e2e.wine_path(target),
            "--level=%d" % level, "--window-bits=%d" % window, "--mem-level=%d" % memory,
            "--strategy=%d" % strategy])
        self.assertEqual(result.returncode, 0, "zlib_probe failed (3: inflated differs)")
        with open(target, "rb") as f:
            return f.read()

    def test_deflates_as_the_system_zlib_does(self):
        self.assertEqual(zlib.ZLIB_RUNTIME_VERSION, "1.2.13", "compared with another zlib")
        data = sample()
        for level, window, memory, strategy in PARAMETERS:
            with self.subTest(level=level, window=window, memory=memory, strategy=strategy):
                system = zlib.compressobj(level, zlib.DEFLATED, window, memory, strategy)
                expected = system.compress(data) + system.flush()
                got = self.deflate_in_the_stub_copy(data, level, window, memory, strategy)
                self.assertEqual(got, expected)

    def test_stored_streams_inflate_back(self):
        # Level 0 with the full window is written by ChunkDeflater itself; a smaller window
        # goes through zlib's stored-block code.
        for window in (15, 10):
            with self.subTest(window=window):
                got = self.deflate_in_the_stub_copy(sample(), 0, window, 8, 0)
                self.assertEqual(zlib.decompress(got), sample())

    def test_stub_links_only_the_zlib_functions_it_calls(self):
        symbols = set(re.findall(r"^\s+0x[0-9a-f]+\s+(\S+)$", placed_map(), re.M))
        self.assertEqual([name for name in CALLED if name not in symbols], [])
        self.assertEqual([name for name in NOT_CALLED if name in symbols], [])


class StubUnwindTablesTest(e2e.E2ETestCase):

    def test_only_the_ends_of_the_unwind_table_list_are_linked(self):
        placed = placed_map()
        section = placed[placed.index("\n.eh_frame"):]
        section = section[:section.index("\n\n")]
        objects = re.findall(r"^ \.eh_frame\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(\S+)$", section, re.M)
        self.assertEqual([os.path.basename(o) for o in objects], ["crtbegin.o", "crtend.o"])


if __name__ == "__main__":
    e2e.main()
