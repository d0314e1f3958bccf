#!/usr/bin/env python3
"""Gives each function of a COFF (pe-i386) library's objects a section of its own where it can.

    split_text.py --objdump OBJDUMP --ar AR IN.a OUT.a

Libraries built without -ffunction-sections keep all of an object's code in one .text section,
so the linker's garbage collection keeps every function of an object once one is used. This
rewrites each object's .text as several sections, cut at function starts, so that the functions
nobody calls can be dropped. No instruction changes and none moves within its piece.

A call or jump from one function to another of the same section needs no relocation, so the
assembler wrote none: where such a 32-bit call or jump leads into another piece, the rewrite
adds the relocation that says where it leads (found from objdump's disassembly); a function
start that a short jump crosses is not cut. An object the rewrite does not understand (another
machine, a relocation type it does not expect against .text) is copied as it is. Every rewritten
object is checked before it is written: with its pieces laid back at their old offsets, each
relocation must lie and lead where it did, and each call or jump between pieces where the
instruction led.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

I386 = 0x14C
DIR32, DIR32NB, REL32 = 6, 7, 0x14
STATIC = 3
FUNCTION = 0x20
# A direct call or jump: its target is a bare address (an indirect one starts with "*").
BRANCH = re.compile(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(call|jmp|j[a-z]+|loop[a-z]*)\s+"
                    r"([0-9a-f]+)(?:\s|$)")
INSN = re.compile(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t\S")


class Coff:
    def __init__(self, data):
        (self.machine, count, self.stamp, symptr, nsyms, opt,
         self.flags) = struct.unpack_from("<HHIIIHH", data, 0)
        if opt:
            raise ValueError("optional header in an object")
        self.sections = []
        for i in range(count):
            f = struct.unpack_from("<8sIIIIIIHHI", data, 20 + 40 * i)
            raw = bytearray(data[f[4]:f[4] + f[3]]) if f[4] else None
            relocs = [list(struct.unpack_from("<IIH", data, f[5] + 10 * r)) for r in range(f[7])]
            if f[8]:
                raise ValueError("line numbers")
            self.sections.append({"name": f[0], "size": f[3], "data": raw,
                                  "relocs": relocs, "flags": f[9]})
        self.symbols = []  # 18-byte records, aux records included, as lists of fields or bytes
        i = 0
        while i < nsyms:
            rec = data[symptr + 18 * i:symptr + 18 * (i + 1)]
            name, value, secnum, typ, cls, naux = struct.unpack("<8sIhHBB", rec)
            self.symbols.append([name, value, secnum, typ, cls, naux])
            for a in range(naux):
                at = symptr + 18 * (i + 1 + a)
                self.symbols.append(bytearray(data[at:at + 18]))
            i += 1 + naux
        strtab = symptr + 18 * nsyms
        size = struct.unpack_from("<I", data, strtab)[0]
        self.strings = data[strtab:strtab + size]

    def symbol_name(self, sym):
        if sym[0][:4] == b"\0\0\0\0":
            off = struct.unpack_from("<I", sym[0], 4)[0]
            return self.strings[off:self.strings.index(b"\0", off)].decode()
        return sym[0].rstrip(b"\0").decode()

    def to_bytes(self):
        out = bytearray(struct.pack("<HHIIIHH", self.machine, len(self.sections), self.stamp,
                                    0, len(self.symbols), 0, self.flags))
        offset = 20 + 40 * len(self.sections)
        headers, body = bytearray(), bytearray()
        for s in self.sections:
            data_ptr = offset + len(body) if s["data"] is not None else 0
            if s["data"] is not None:
                body += s["data"]
            reloc_ptr = offset + len(body) if s["relocs"] else 0
            for r in s["relocs"]:
                body += struct.pack("<IIH", *r)
            headers += struct.pack("<8sIIIIIIHHI", s["name"], 0, 0, s["size"], data_ptr,
                                   reloc_ptr, 0, len(s["relocs"]), 0, s["flags"])
        out += headers + body
        struct.pack_into("<I", out, 8, len(out))
        for sym in self.symbols:
            out += bytes(sym) if isinstance(sym, bytearray) else struct.pack("<8sIhHBB", *sym)
        return bytes(out + self.strings)


def branches(objdump, path, size):
    """(start, length, first bytes, target) of every direct call or jump in .text."""
    text = subprocess.run([objdump, "-d", "-j", ".text", "--insn-width=16", path], check=True,
                          capture_output=True, text=True).stdout
    starts, found = [], []
    for line in text.splitlines():
        m = INSN.match(line)
        if not m:
            continue
        starts.append(int(m.group(1), 16))
        b = BRANCH.match(line)
        if b:
            found.append((int(b.group(1), 16), bytes.fromhex(line.split("\t")[1]),
                          int(b.group(3), 16)))
    ends = dict(zip(starts, starts[1:] + [size]))
    return [(src, ends[src] - src, code, target) for src, code, target in found]


def rel32(length, code):
    """A call, jump or conditional jump whose 32-bit displacement ends the instruction."""
    return (length == 5 and code[0] in (0xE8, 0xE9)) or (
        length == 6 and code[0] == 0x0F and 0x80 <= code[1] <= 0x8F)


def unrelocated_branches(coff, ti, objdump, path):
    text = coff.sections[ti]
    relocated = set()
    for off, _, _ in text["relocs"]:
        relocated.update(range(off, off + 4))
    return [(src, length, code, target)
            for src, length, code, target in branches(objdump, path, text["size"])
            if not any(a in relocated for a in range(src, src + length))]


def cut_points(coff, ti, found):
    """Function starts that no short branch crosses (a 32-bit one gets a relocation)."""
    text = coff.sections[ti]
    starts = sorted({s[1] for s in coff.symbols if isinstance(s, list) and s[2] == ti + 1
                     and s[3] == FUNCTION and 0 < s[1] < text["size"]})
    crossed = set()
    for src, length, code, target in found:
        if not rel32(length, code):
            lo, hi = min(src, target), max(src, target)
            crossed.update(c for c in starts if lo < c <= hi)
    return [c for c in starts if c not in crossed]


def targets(coff, place):
    """Where each relocation lies and leads, section i laid at place[i] = (old section, offset)."""
    result = []
    for si, s in enumerate(coff.sections):
        where, base = place[si]
        for off, idx, typ in s["relocs"]:
            sym = coff.symbols[idx]
            field = struct.unpack_from("<i", s["data"], off)[0] if s["data"] else 0
            if sym[2] > 0:  # a 32-bit displacement leads to symbol plus field too
                to_section, to_base = place[sym[2] - 1]
                to = (to_section, to_base + sym[1] + field)
            else:
                to = (coff.symbol_name(sym), sym[2], sym[1], field)
            result.append(repr((where, base + off, typ, to)))
    return sorted(result)


def split(coff, objdump, path):
    names = [s["name"].rstrip(b"\0") for s in coff.sections]
    if coff.machine != I386 or names.count(b".text") != 1:
        return None
    ti = names.index(b".text")
    secnum = ti + 1
    text = coff.sections[ti]
    for s in coff.sections:
        for off, idx, typ in s["relocs"]:
            sym = coff.symbols[idx]
            if (sym[2] == secnum and coff.symbol_name(sym) == ".text"
                    and typ not in (DIR32, DIR32NB, REL32)):
                return None
    found = unrelocated_branches(coff, ti, objdump, path)
    cuts = cut_points(coff, ti, found)
    if not cuts or text["data"] is None:
        return None
    bounds = [0] + cuts + [text["size"]]
    pieces = list(zip(bounds, bounds[1:]))

    def piece_of(offset):
        for k, (lo, hi) in enumerate(pieces):
            if lo <= offset < hi or (k == len(pieces) - 1 and offset == hi):
                return k
        raise ValueError("offset outside .text")

    before = targets(coff, [(i, 0) for i in range(len(coff.sections))])
    # A call or jump between pieces gets the relocation the assembler did not need.
    added = [(src + length - 4, target) for src, length, code, target in found
             if rel32(length, code) and piece_of(src) != piece_of(target)]
    before = sorted(before + [repr((ti, at, REL32, (ti, target))) for at, target in added])
    numbers = [secnum] + [len(coff.sections) + k for k in range(1, len(pieces))]
    section_symbol = next(i for i, s in enumerate(coff.symbols) if isinstance(s, list)
                          and s[2] == secnum and coff.symbol_name(s) == ".text" and s[4] == STATIC)
    piece_symbols = [section_symbol]
    align = (text["flags"] >> 20) & 0xF
    for k, (lo, hi) in enumerate(pieces[1:], 1):
        name = b".text$%02x" % k if k < 256 else None
        if name is None or len(name) > 8:
            return None
        piece_align = min(align, (lo & -lo).bit_length())
        coff.sections.append({"name": name, "size": hi - lo, "data": None, "relocs": [],
                              "flags": (text["flags"] & ~0xF00000) | (piece_align << 20)})
        piece_symbols.append(len(coff.symbols))
        coff.symbols.append([name.ljust(8, b"\0"), 0, numbers[k], 0, STATIC, 1])
        coff.symbols.append(bytearray(18))
    data = bytearray(text["data"])
    # Relocations against the section itself carry the offset in their field: they are
    # re-pointed at the piece that holds it.
    for si, s in enumerate(coff.sections):
        sdata = data if si == ti else s["data"]
        for r in s["relocs"]:
            sym = coff.symbols[r[1]]
            if r[1] == section_symbol:
                target = struct.unpack_from("<i", sdata, r[0])[0]
                k = piece_of(target)
                struct.pack_into("<i", sdata, r[0], target - pieces[k][0])
                r[1] = piece_symbols[k]
            elif sym[2] == secnum:
                # The piece moves with the symbol: what it leads to must lie in the same piece.
                field = struct.unpack_from("<i", sdata, r[0])[0] if sdata is not None else 0
                if r[2] == REL32 and field != 0:
                    return None
                if piece_of(sym[1] + field) != piece_of(sym[1]):
                    return None
    for sym in coff.symbols:
        if isinstance(sym, list) and sym[2] == secnum and not (sym is coff.symbols[section_symbol]):
            k = piece_of(sym[1])
            sym[1] -= pieces[k][0]
            sym[2] = numbers[k]
    for at, target in added:
        k = piece_of(target)
        struct.pack_into("<i", data, at, target - pieces[k][0])
    relocs = text["relocs"] + [[at, piece_symbols[piece_of(target)], REL32] for at, target in added]
    for k, (lo, hi) in enumerate(pieces):
        mine = [[off - lo, idx, typ] for off, idx, typ in relocs if lo <= off < hi]
        if any(off + 4 > hi - lo for off, _, _ in mine):
            return None
        target = coff.sections[numbers[k] - 1]
        target["data"] = bytearray(data[lo:hi])
        target["size"] = hi - lo
        target["relocs"] = mine
        aux = coff.symbols[piece_symbols[k] + 1]
        struct.pack_into("<IHH", aux, 0, hi - lo, len(mine), 0)
    check(coff, before, ti, pieces, numbers)
    return coff


def check(coff, before, ti, pieces, numbers):
    # With the pieces laid back at their old offsets, every relocation must lie and lead where
    # it did.
    place = [(i, 0) for i in range(len(coff.sections))]
    for k, (lo, _) in enumerate(pieces):
        place[numbers[k] - 1] = (ti, lo)
    if targets(coff, place) != before:
        raise SystemExit("split_text: a relocation would lead elsewhere after the split")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--ar", required=True)
    parser.add_argument("input")
    parser.add_argument("output")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        members = subprocess.run([args.ar, "t", os.path.abspath(args.input)], check=True,
                                 capture_output=True, text=True).stdout.split()
        subprocess.run([args.ar, "x", os.path.abspath(args.input)], check=True, cwd=work)
        for name in members:
            path = os.path.join(work, name)
            with open(path, "rb") as f:
                coff = Coff(f.read())
            result = split(coff, args.objdump, path)
            if result is not None:
                with open(path, "wb") as f:
                    f.write(result.to_bytes())
        if os.path.exists(args.output):
            os.remove(args.output)
        subprocess.run([args.ar, "rcs", os.path.abspath(args.output)] + members, check=True,
                       cwd=work)


if __name__ == "__main__":
    sys.exit(main())
