#!/usr/bin/env python3
"""Opens the Windows zip and checks what an administrator gets: exactly
ostconvert.exe (the build's 32-bit GUI program), ostconvert-cli.exe (the build's
32-bit console program), ostconvert.conf (the build's settings with CR LF line
ends) and README.txt (the UTF-8 source as windows-1251 with CR LF, with the
version in place of @PROJECT_VERSION@, covering the command line, the client
library's failures and the system locale it needs too), each at the top of the
archive.
usage: win32_zip_test.py ZIP BUILD_DIR README_SOURCE VERSION"""
import struct
import sys
import zipfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def crlf_only(name, data):
    """Every line of data ends with CR LF: no bare LF, no bare CR, no last line without one."""
    check(data.endswith(b"\r\n"), f"{name}: does not end with CR LF")
    check(data.count(b"\n") == data.count(b"\r\n"), f"{name}: has a line end that is a bare LF")
    check(data.count(b"\r") == data.count(b"\r\n"), f"{name}: has a bare CR")


def pe_kind(data):
    """(machine, optional header magic, subsystem) of a PE program, or None."""
    if data[:2] != b"MZ" or len(data) < 64:
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    subsystem, = struct.unpack_from("<H", data, optional + 68)
    return machine, magic, subsystem


def main(zip_path, build_dir, readme_source, version):
    with zipfile.ZipFile(zip_path) as archive:
        check(archive.testzip() is None, "the archive has a damaged member")
        names = sorted(archive.namelist())
        check(names == ["README.txt", "ostconvert-cli.exe", "ostconvert.conf", "ostconvert.exe"], f"members are {names}")
        member = {name: archive.read(name) for name in names}

    # i386 (0x14c), PE32 (0x10b), the Windows GUI (2) or console (3) subsystem.
    for name, subsystem, kind in (("ostconvert.exe", 2, "GUI"), ("ostconvert-cli.exe", 3, "console")):
        exe = member.get(name, b"")
        check(exe == open(f"{build_dir}/{name}", "rb").read(), f"{name} is not the build's program")
        check(pe_kind(exe) == (0x14C, 0x10B, subsystem), f"{name} is no 32-bit Windows {kind} program: {pe_kind(exe)}")

    conf = member.get("ostconvert.conf", b"")
    crlf_only("ostconvert.conf", conf)
    built = open(f"{build_dir}/ostconvert.conf", "rb").read()
    check(conf.replace(b"\r\n", b"\n") == built, "ostconvert.conf is not the build's settings file")
    check(b"\r\nLibraryName=./fbclient.dll\r\n" in conf, "ostconvert.conf does not load ./fbclient.dll")

    readme = member.get("README.txt", b"")
    crlf_only("README.txt", readme)
    source = open(readme_source, encoding="utf-8").read()
    check(not readme.startswith(b"\xef\xbb\xbf"), "README.txt starts with a UTF-8 byte order mark")
    try:
        readme.decode("utf-8")
        failures.append("README.txt is UTF-8, not windows-1251")
    except UnicodeDecodeError:
        pass
    text = readme.decode("cp1251", errors="replace").replace("\r\n", "\n")
    check("@PROJECT_VERSION@" in source, "README.txt's source has no place for the version")
    check(text == source.replace("@PROJECT_VERSION@", version), "README.txt is not its source in windows-1251")
    check(f"Версия {version} " in text, f"README.txt does not name the version {version}")
    for needed in ("gbak -b", "fbclient.dll", "32-", "ostconvert.conf", "password", "LibraryName", "Готово",
                   "ostconvert-cli.exe C:\\", "ostconvert-cli.exe --check", "ostconvert-cli.exe dbserver:", "ISC_PASSWORD",
                   "130", "windows-1251", "Ctrl+C",
                   # the system locale: where to set it, what goes wrong under another, how to check
                   "Язык программ, не поддерживающих Юникод", "Русский (Россия)", "нечитаемыми знаками",
                   "Укажите файл с базой", "Control\\Nls\\CodePage /v ACP", "REG_SZ    1251",
                   "64-битная"):
        check(needed in text, f"README.txt does not mention {needed!r}")

    for failure in failures:
        print(f"win32 zip: FAILED: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"win32 zip: {zip_path} holds {', '.join(names)}: checked")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
