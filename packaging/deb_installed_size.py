#!/usr/bin/env python3
"""Sets a .deb's Installed-Size from what it really holds.

CPack counts a symbolic link as the file it points to, so the six command
names, links to one executable, count seven times over. Debian's rule (as
dpkg-gencontrol applies it): each regular file's size in KiB rounded up, and
one KiB for every other entry. The package is rewritten in place, keeping
every other byte, time and owner as CPack made them, so that the same commit
still gives the same package.  Run as: deb_installed_size.py PACKAGE.deb
"""
import gzip
import io
import sys
import tarfile


def ar_members(data):
    assert data[:8] == b"!<arch>\n", "not an ar archive"
    members, at = [], 8
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58].decode().strip())
        members.append([header, data[at + 60:at + 60 + size]])
        at += 60 + size + (size & 1)
    return members


def ar_bytes(members):
    out = bytearray(b"!<arch>\n")
    for header, body in members:
        out += header[:48] + str(len(body)).encode().ljust(10) + header[58:60] + body
        if len(body) & 1:
            out += b"\n"
    return bytes(out)


def installed_kib(data_tar_gz):
    kib = 0
    with tarfile.open(fileobj=io.BytesIO(data_tar_gz), mode="r:gz") as tar:
        for entry in tar:
            kib += (entry.size + 1023) // 1024 if entry.isfile() else 1
    return kib


def with_installed_size(control_tar_gz, kib):
    mtime = int.from_bytes(control_tar_gz[4:8], "little")  # the gzip header's, kept
    source = tarfile.open(fileobj=io.BytesIO(control_tar_gz), mode="r:gz")
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=source.format) as tar:
        for entry in source:
            body = source.extractfile(entry).read() if entry.isfile() else None
            if entry.name.lstrip("./") == "control":
                lines = [line for line in body.decode().split("\n") if not line.startswith("Installed-Size:")]
                while lines and lines[-1] == "":
                    lines.pop()
                body = ("\n".join(lines) + "\nInstalled-Size: %d\n" % kib).encode()
                entry.size = len(body)
            tar.addfile(entry, io.BytesIO(body) if body is not None else None)
    return gzip.compress(out.getvalue(), compresslevel=9, mtime=mtime)


def main(path):
    members = ar_members(open(path, "rb").read())
    names = [header[:16].decode().strip().rstrip("/") for header, _ in members]
    data = members[names.index("data.tar.gz")][1]
    control = members[names.index("control.tar.gz")]
    control[1] = with_installed_size(control[1], installed_kib(data))
    open(path, "wb").write(ar_bytes(members))


if __name__ == "__main__":
    main(sys.argv[1])
