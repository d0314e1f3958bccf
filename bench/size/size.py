"""What stub.exe is made of: its size beside the NSIS stubs, and the largest contributors by
library, by object file and by section, read from the link map that the win32 build writes
(build/win32/stub.map). The stub is optimised whole at its link, which leaves our code as one
piece in that map; for our code per object file the same objects are linked once more without
link-time optimisation (their machine code), with a map of its own."""

import argparse
import collections
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
NSIS_STUBS = "/usr/share/nsis/Stubs"

# Output sections that take room in the file (.bss does not; .reloc and .idata the linker
# makes itself and attributes to nobody).
FILE_SECTIONS = {".text", ".data", ".rdata", ".eh_frame", ".CRT", ".tls", ".rsrc", ".idata"}

INPUT_LINE = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def library_of(path):
    """The library an input file belongs to: our code, libstdc++, zlib, libgcc, the C runtime."""
    name = os.path.basename(path.split("(")[0])
    # The link-time optimised unit holds our code with the library templates it instantiates.
    if "ondrix" in name or "CMakeFiles" in path or name.endswith(".res") or ".ltrans" in name:
        return "our code"
    if name.startswith("libstdc++") or name.startswith("libsupc++"):
        return "libstdc++"
    if name in ("libz.a", "libz_stub.a"):
        return "zlib"
    if name.startswith("libgcc"):
        return "libgcc"
    if name.startswith("lib") and name.endswith(".a") and name[3:-2] in SYSTEM_IMPORTS:
        return "import stubs"
    return "C runtime"


SYSTEM_IMPORTS = {"kernel32", "user32", "gdi32", "comctl32", "advapi32", "shell32", "version",
                  "ole32", "oleaut32", "uuid", "winmm", "ws2_32", "msvcrt", "shlwapi", "crypt32",
                  "wintrust", "wininet", "psapi"}


def object_of(path):
    """A short name for the input file: lib.a(member) or the object's own name."""
    m = re.match(r"^(.*?)\((.*)\)$", path)
    if m:
        return "%s(%s)" % (os.path.basename(m.group(1)), m.group(2))
    if ".ltrans" in path:
        return "our code, optimised whole (ltrans)"
    return os.path.basename(path)


def read_map(path, names=None):
    """(output section, input file, bytes) for every input section placed in the image; with a
    list in names, also each input section's own name, in the same order."""
    placed = []
    with open(path, errors="replace") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index("Linker script and memory map")
    except ValueError:
        start = 0
    section = None
    pending = None  # an input section name alone on its line; its figures follow
    for line in lines[start:]:
        if line and not line[0].isspace():
            name = line.split()[0]
            section = name if name in FILE_SECTIONS else None
            pending = None
            continue
        if section is None:
            continue
        if pending is not None:
            m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            pending = None
            if m:
                placed.append((section, m.group(3).strip(), int(m.group(2), 16)))
                if names is not None:
                    names.append(pending_name)
            continue
        m = INPUT_LINE.match(line)
        if m and m.group(1):
            placed.append((section, m.group(4).strip(), int(m.group(3), 16)))
            if names is not None:
                names.append(m.group(1))
        elif re.match(r"^ \S+$", line) and not line.strip().startswith("*"):
            pending = pending_name = line.strip()
    return placed


# Library templates instantiated in our objects, told apart by their mangled section names.
TEMPLATE_KINDS = [("std::function", ("St8function", "_Function_handler", "_Function_base")),
                  ("std::map/std::set", ("_Rb_tree",)),
                  ("std::vector", ("St6vector",)),
                  ("std::string", ("basic_string", "char_traits")),
                  ("std::optional", ("St8optional", "_Optional")),
                  ("std::chrono", ("St6chrono",)),
                  ("other library templates", ("_ZNSt", "_ZSt", "_ZNKSt", "_ZN9__gnu_cxx"))]


LIBRARY_PREFIXES = ("_ZNSt", "_ZNKSt", "_ZSt", "_ZNSa", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx")


def template_kind(section_name):
    symbol = section_name.split("$", 1)[1] if "$" in section_name else ""
    if not symbol.startswith(LIBRARY_PREFIXES):
        return None
    for kind, marks in TEMPLATE_KINDS:
        if any(mark in section_name for mark in marks):
            return kind
    return None


def relink_without_lto(build, folder):
    """Links the stub's objects as machine code into folder; the map's path, or None."""
    try:
        commands = subprocess.run(["ninja", "-C", build, "-t", "commands", "stub.exe"],
                                  check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    link = [part for line in commands.splitlines() for part in line.split(" && ")
            if "-o stub.exe" in part]
    if not link:
        return None
    stub_map = os.path.join(folder, "stub-machine-code.map")
    args = []
    for arg in shlex.split(link[-1]):
        if arg.startswith("-Wl,-Map=") or arg.startswith("-flto"):
            continue
        args.append(os.path.join(folder, "stub.exe") if arg == "stub.exe" else arg)
    args[1:1] = ["-fno-use-linker-plugin", "-Wl,-Map=" + stub_map]
    result = subprocess.run(args, cwd=build, capture_output=True, text=True)
    return stub_map if result.returncode == 0 else None


def table(title, counts, total, top):
    print("\n%s" % title)
    for name, size in counts.most_common(top):
        print("  %9d  %5.1f%%  %s" % (size, 100.0 * size / total if total else 0, name))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "win32"))
    parser.add_argument("--top", type=int, default=25)
    args = parser.parse_args()
    stub = os.path.join(args.build, "stub.exe")
    stub_map = os.path.join(args.build, "stub.map")
    for f in (stub, stub_map):
        if not os.path.exists(f):
            sys.exit("missing %s: build the win32 preset first" % f)

    size = os.path.getsize(stub)
    print("stub.exe                 %8d bytes  (%.1f KiB)" % (size, size / 1024.0))
    for peer in sorted(glob.glob(os.path.join(NSIS_STUBS, "*-x86-*"))):
        print("nsis %-19s %8d bytes" % (os.path.basename(peer), os.path.getsize(peer)))

    placed = read_map(stub_map)
    total = sum(n for _, _, n in placed)
    by_library = collections.Counter()
    by_object = collections.Counter()
    by_section = collections.Counter()
    by_library_section = collections.Counter()
    for section, path, n in placed:
        lib = library_of(path)
        by_library[lib] += n
        by_object[object_of(path)] += n
        by_section[section] += n
        by_library_section["%-12s %s" % (lib, section)] += n
    print("\nplaced input sections: %d bytes (before file alignment; .reloc not counted)" % total)
    table("by section", by_section, total, args.top)
    table("by library", by_library, total, args.top)
    table("by library and section", by_library_section, total, args.top)
    table("by object file", by_object, total, args.top)

    with tempfile.TemporaryDirectory() as folder:
        machine_map = relink_without_lto(args.build, folder)
        if machine_map is None:
            print("\n(the link without link-time optimisation failed: no per-object view)")
            return
        machine_size = os.path.getsize(os.path.join(folder, "stub.exe"))
        ours = collections.Counter()
        templates = collections.Counter()
        names = []
        for (_, path, n), name in zip(read_map(machine_map, names), names):
            if library_of(path) == "our code":
                kind = template_kind(name or "")
                if kind:
                    templates[kind] += n
                else:
                    ours[object_of(path)] += n
        print("\nwithout link-time optimisation the stub is %d bytes; our code by object file:"
              % machine_size)
        table("", ours, sum(ours.values()), args.top)
        table("library templates instantiated in our code (machine code, once each):",
              templates, sum(templates.values()), args.top)


if __name__ == "__main__":
    main()
