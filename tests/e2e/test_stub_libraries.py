"""The libraries the stub takes: its import table names only libraries the system always loads
from its own folder, and a library planted beside a setup under a system library's name is never
loaded, even with the loader's search order that looks beside the program first."""

import os
import shutil
import struct

import ondrix_e2e as e2e
import setup_e2e

# The KnownDLLs of Windows 7 SP1 (HKLM\SYSTEM\CurrentControlSet\Control\Session
# Manager\KnownDLLs, the 32-bit list): the loader maps these from the system folder whatever
# lies beside the program. ntdll.dll is mapped before any of them and is never searched for.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "difxapi.dll", "gdi32.dll", "iertutil.dll",
    "imagehlp.dll", "imm32.dll", "kernel32.dll", "lpk.dll", "msctf.dll", "msvcrt.dll",
    "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll",
    "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "urlmon.dll", "user32.dll",
    "usp10.dll", "wininet.dll", "wldap32.dll", "ws2_32.dll", "ntdll.dll",
}



PLANTED = ("version", "comctl32")


def windows_order():
    """Windows' search order for the planted libraries, which are no KnownDLLs: the program's
    folder first. The session's own overrides stay."""
    session = os.environ.get("WINEDLLOVERRIDES", "")
    return {"WINEDLLOVERRIDES": ";".join(filter(None, [session, ",".join(PLANTED) + "=n,b"]))}


def imported_dlls(path):
    """Names in a PE file's import directory and delay-load import directory, as written."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
    sections_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    sections = [struct.unpack_from("<8xIIII", data, optional + optional_size + 40 * i)
                for i in range(sections_count)]

    def offset(rva):
        for size, address, raw_size, raw in sections:
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw
        raise AssertionError("RVA %#x lies in no section" % rva)

    def name_at(rva):
        start = offset(rva)
        return data[start:data.index(b"\0", start)].decode("ascii")

    names = []
    for index, entry_size, name_field in ((1, 20, 12), (13, 32, 4)):
        rva, size = struct.unpack_from("<II", data, directories + 8 * index)
        if not rva:
            continue
        at = offset(rva)
        while True:
            name_rva = struct.unpack_from("<I", data, at + name_field)[0]
            if not name_rva:
                break
            names.append(name_at(name_rva))
            at += entry_size
    return names


class ImportTableTest(e2e.E2ETestCase):

    def test_stub_imports_only_known_dlls(self):
        names = imported_dlls(e2e.win32_exe("stub"))
        self.assertIn("KERNEL32.dll", names)  # the reader found the table
        self.assertEqual([n for n in names if n.lower() not in KNOWN_DLLS], [], names)


class PlantedLibraryTest(setup_e2e.SetupCase):

    def plant(self, folder):
        """Plants the recording library under each name; returns {name: marker prefix}."""
        source = os.path.join(os.path.dirname(e2e.win32_exe("stub")), "planted_dll.dll")
        planted = {}
        for name in PLANTED:
            path = os.path.join(folder, name + ".dll")
            shutil.copyfile(source, path)
            planted[name] = path
        return planted

    def test_the_override_makes_the_loader_take_a_planted_library(self):
        # Without this the test below would prove nothing: a program that loads the library by
        # name, beside the planted copy, gets the planted copy.
        folder = self.path("control")
        os.makedirs(folder)
        engine = e2e.copy_exe("fake_engine", folder)
        planted = self.plant(folder)
        e2e.run_wine(engine, ["--no-record", "--load-library=comctl32.dll"],
                     env=windows_order())
        self.assertTrue(os.path.exists(planted["comctl32"] + ".loaded"))

    def test_libraries_beside_the_setup_are_never_used(self):
        setup = self.build(launch="fake_engine.exe* --exit=9")
        planted = self.plant(os.path.dirname(setup))
        env = dict(self.env(), **windows_order())

        result = e2e.run_wine(setup, ["/hide"], env=env, timeout=120, cwd=self.scratch)

        self.assertEqual(result.returncode, 9)
        self.engine()
        self.assertFalse(os.path.exists(planted["comctl32"] + ".loaded"),
                         "the stub loaded the planted comctl32.dll")
        # Wine's own user32 imports version.dll, so Wine maps the planted copy into every window
        # program (Windows' user32 does not); what the stub must never do is call it.
        self.assertFalse(os.path.exists(planted["version"] + ".called"),
                         "the stub called the planted version.dll")


if __name__ == "__main__":
    e2e.main()
