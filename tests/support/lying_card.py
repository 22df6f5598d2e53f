#!/usr/bin/python3
"""A card image that can stop keeping what is written to it, as a worn or counterfeit card does,
and that can be as slow as an old card, or stall as a failing one does.

Serves one file, card.img, from memory on a FUSE mount of its own (direct_io, so that nothing
between the loop device and this process caches it). While the file `forget` exists in the
control directory, every write is acknowledged in full and nothing of it is kept. With
BYTES_PER_SECOND, writes take the time a card of that pace takes; while the file `stall`
exists, a read or a write waits (at most 10 s).

With KEEPS, the card claims SIZE but keeps only its first KEEPS bytes, as a counterfeit card
does: what is written past them is acknowledged and dropped (read back as zeros), or, with
WRAP_FROM, lands again from WRAP_FROM on (the card's address wraps around; a real one wraps onto
its start and its file system's tables, this one onto a place past them).

    lying_card.py MOUNT_POINT SIZE_IN_BYTES CONTROL_DIR [BYTES_PER_SECOND [KEEPS [WRAP_FROM]]]
"""
import errno
import os
import stat
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class LyingCard(Operations):
    def __init__(self, size, control, pace=0, keeps=0, wrap_from=-1):
        self.size = size
        self.keeps = keeps if 0 < keeps < size else size
        self.wrap_from = wrap_from
        self.image = bytearray(self.keeps)
        self.forget = os.path.join(control, "forget")
        self.stall = os.path.join(control, "stall")
        self.pace = pace

    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_size=0,
                        st_ctime=now, st_mtime=now, st_atime=now)
        if path == "/card.img":
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=self.size,
                        st_ctime=now, st_mtime=now, st_atime=now)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", "card.img"]

    def open(self, path, flags):
        if path != "/card.img":
            raise FuseOSError(errno.ENOENT)
        return 0

    def wait_while_stalled(self):
        waited = 0.0
        while os.path.exists(self.stall) and waited < 10.0:
            time.sleep(0.05)
            waited += 0.05

    def pieces(self, offset, size):
        """Where the bytes from offset on are kept: (place in the image, length), or None for
        a stretch that the card does not keep."""
        end = offset + size
        while offset < end:
            if offset < self.keeps:
                length = min(end, self.keeps) - offset
                yield offset, length
            elif self.wrap_from < 0:
                length = end - offset
                yield None, length
            else:
                span = self.keeps - self.wrap_from
                place = self.wrap_from + (offset - self.keeps) % span
                length = min(end - offset, self.keeps - place)
                yield place, length
            offset += length

    def read(self, path, size, offset, fh):
        self.wait_while_stalled()
        size = max(0, min(size, self.size - offset))
        out = bytearray()
        for place, length in self.pieces(offset, size):
            out += bytes(length) if place is None else self.image[place:place + length]
        return bytes(out)

    def write(self, path, data, offset, fh):
        if offset + len(data) > self.size:
            raise FuseOSError(errno.ENOSPC)
        self.wait_while_stalled()
        if self.pace:
            time.sleep(len(data) / self.pace)
        if not os.path.exists(self.forget):
            done = 0
            for place, length in self.pieces(offset, len(data)):
                if place is not None:
                    self.image[place:place + length] = data[done:done + length]
                done += length
        return len(data)

    def truncate(self, path, length, fh=None):
        if length != self.size:
            raise FuseOSError(errno.EPERM)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        return 0


if __name__ == "__main__":
    mount_point, size, control = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    pace = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    keeps = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    wrap_from = int(sys.argv[6]) if len(sys.argv) > 6 else -1
    FUSE(LyingCard(size, control, pace, keeps, wrap_from), mount_point, foreground=True, direct_io=True,
         nothreads=True)
