#!/usr/bin/python3
"""Zips a folder so that the same files give the same bytes on any machine.

    reproducible-zip.py ZIP FOLDER [NAME=FILE ...]

ZIP holds everything under FOLDER, by paths relative to it, and each FILE as
NAME besides. The entries are sorted; each is dated SOURCE_DATE_EPOCH (else
the last commit's time, else the time of the source tree's CMakeLists.txt,
which a release's tarball gives as that commit's), read as UTC, since a
zip's times have no time zone; a file is 0644, or 0755 when executable here,
and a folder 0755, whatever the umask; deflated at level 9.
"""
import os
import subprocess
import sys
import time
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EARLIEST = 315532800  # 1980-01-01, the first time a zip can hold


def source_date():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        return int(subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"],
                                  check=True, capture_output=True, text=True).stdout)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return int(os.stat(os.path.join(SOURCE, "CMakeLists.txt")).st_mtime)


def entries(folder, extras):
    """(name in the zip, path here or None for a folder), sorted by name."""
    found = {}
    for top, folders, files in os.walk(folder):
        for name in folders:
            path = os.path.join(top, name)
            found[os.path.relpath(path, folder).replace(os.sep, "/") + "/"] = None
        for name in files:
            path = os.path.join(top, name)
            found[os.path.relpath(path, folder).replace(os.sep, "/")] = path
    for extra in extras:
        name, _, path = extra.partition("=")
        if not name or not path:
            sys.exit(f"reproducible-zip.py: '{extra}' is not NAME=FILE")
        found[name] = path
    return sorted(found.items())


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    out, folder, extras = sys.argv[1], sys.argv[2], sys.argv[3:]
    date_time = time.gmtime(max(source_date(), EARLIEST))[:6]
    with zipfile.ZipFile(out + ".part", "w") as archive:
        for name, path in entries(folder, extras):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # Unix, so that the modes below are read
            if path is None:
                info.external_attr = (0o040755 << 16) | 0x10  # and MS-DOS's folder flag
                archive.writestr(info, b"")
                continue
            mode = 0o755 if os.stat(path).st_mode & 0o111 else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as file:
                archive.writestr(info, file.read(), compresslevel=9)
    os.replace(out + ".part", out)


main()
