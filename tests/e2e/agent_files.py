"""The agent's two INI files for the end-to-end tests (python3, standard library only).

The agent keeps its settings file ("<name>.original") and reads its downloaded information
file ("<name>.info") beside its own executable, through the private-profile calls. Tests write
both before a run and assert on the keys the agent wrote afterwards:

    path = write_settings(folder, "Product.info", {
        "OriginalSetup": {"VersionOriginal": 100, "ProbeSecondsInterval": -1},
        "MsgBox": {"FontName": "Tahoma"}})
    write_info(server_folder, "Product.info", {"NewSetup": {"VersionNew": 101,
                                                            "BackgroundUpdate": True}})
    read_key(path, "OriginalSetup", "ProbeSecondsLast")   # "3998...", or None when missing

Sections are dicts of key -> value: text as it stands, integers in decimal, True/False as
"1"/"0" (the agent's switches are on only for the exact text "1"). Files are 8-bit ANSI,
written as latin-1 with CR LF line ends, as the agent's own writes are. Lookups ignore the
case of section and key names and take the first occurrence, as Windows does.
"""

import os


def settings_name(name):
    """The settings file's name for a package's information file name: everything from the
    first "." replaced by ".original" ("Product.x.info" gives "Product.original"); a name that
    already ends in ".original" stays."""
    base = name.replace("/", "\\").split("\\")[-1].split(":")[-1]
    if base.lower().endswith(".original"):
        return base
    return base.split(".")[0] + ".original"


def _value_text(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    text = str(value)
    if "\r" in text or "\n" in text:
        raise ValueError("an INI value cannot hold a line break: %r" % text)
    return text


def ini_text(sections):
    """The INI text of a dict of sections (str, "\\r\\n" line ends)."""
    lines = []
    for section, keys in sections.items():
        lines.append("[%s]" % section)
        lines.extend("%s=%s" % (key, _value_text(value)) for key, value in keys.items())
    return "".join(line + "\r\n" for line in lines)


def write_ini(path, sections):
    with open(path, "wb") as f:
        f.write(ini_text(sections).encode("latin-1"))
    return path


def write_settings(folder, name, sections):
    """Writes the settings file into folder; name is the information file's name (or the
    settings file's own). Returns its path."""
    return write_ini(os.path.join(folder, settings_name(name)), sections)


def write_info(folder, name, sections):
    """Writes the information file under its own name into folder. Returns its path."""
    return write_ini(os.path.join(folder, name), sections)


def read_ini(path):
    """{section (lower case): {key (lower case): value}} of an INI file; {} when it is missing.
    Blanks around names and values are dropped; lines without "=" and comments are skipped."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
    except FileNotFoundError:
        return {}
    result, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and "]" in line:
            current = result.setdefault(line[1:line.index("]")].strip().lower(), {})
        elif current is not None and "=" in line and not line.startswith(";"):
            key, value = line.split("=", 1)
            current.setdefault(key.strip().lower(), value.strip())
    return result


def read_key(path, section, key, default=None):
    """One value as text, or default when the file, section or key is missing."""
    return read_ini(path).get(section.lower(), {}).get(key.lower(), default)
