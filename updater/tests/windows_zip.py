#!/usr/bin/env python3
"""Writes a zip archive as a Windows tool writes it: every entry made on MS-DOS/Windows
(no Unix mode, only the "archive" attribute), deflated. Test fixtures only.

usage: windows_zip.py OUT.zip [--cut NAME] [--declare NAME=SIZE] ENTRY=SOURCE ...

  ENTRY=SOURCE      the file SOURCE stored under the name ENTRY ("/" separated)
  --cut NAME        NAME's headers declare 100 bytes more than its data holds: the entry's
                    data ends before its declared size
  --declare NAME=N  NAME's headers declare N bytes of content (below 4 GiB)
"""
import struct
import sys
import zipfile

LOCAL_SIZE_AT = 22     # uncompressed size in a local file header
CENTRAL_SIZE_AT = 24   # uncompressed size in a central directory record


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    out = argv[1]
    declared = {}
    entries = []
    args = iter(argv[2:])
    for arg in args:
        if arg == "--cut":
            declared[next(args)] = None
        elif arg == "--declare":
            name, size = next(args).rsplit("=", 1)
            declared[name] = int(size)
        else:
            name, source = arg.split("=", 1)
            entries.append((name, source))

    sizes = {}
    with zipfile.ZipFile(out, "w") as archive:
        for name, source in entries:
            with open(source, "rb") as f:
                data = f.read()
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 31, 23, 59, 0))
            info.create_system = 0          # MS-DOS/Windows: no Unix mode
            info.external_attr = 0x20       # FILE_ATTRIBUTE_ARCHIVE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
            sizes[name] = len(data)

    if not declared:
        return
    with zipfile.ZipFile(out) as archive:
        offsets = {info.filename: info.header_offset for info in archive.infolist()}
    with open(out, "r+b") as f:
        data = bytearray(f.read())
        for name, size in declared.items():
            size = sizes[name] + 100 if size is None else size
            struct.pack_into("<I", data, offsets[name] + LOCAL_SIZE_AT, size)
            at = data.find(b"PK\x01\x02")
            while at >= 0:
                name_length = struct.unpack_from("<H", data, at + 28)[0]
                if data[at + 46:at + 46 + name_length].decode() == name:
                    struct.pack_into("<I", data, at + CENTRAL_SIZE_AT, size)
                at = data.find(b"PK\x01\x02", at + 46)
        f.seek(0)
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
