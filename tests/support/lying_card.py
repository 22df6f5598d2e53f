#!/usr/bin/python3
"""A card image that can stop keeping what is written to it, as a worn or counterfeit card does,
and that can be as slow as an old card, or stall as a failing one does.

Serves one file, card.img, from memory on a FUSE mount of its own (direct_io, so that nothing
between the loop device and this process caches it). While the file `forget` exists in the
control directory, every write is acknowledged in full and nothing of it is kept. With
BYTES_PER_SECOND, writes take the time a card of that pace takes; while the file `stall`
exists, a read or a write waits (at most 10 s).

    lying_card.py MOUNT_POINT SIZE_IN_BYTES CONTROL_DIR [BYTES_PER_SECOND]
"""
import errno
import os
import stat
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class LyingCard(Operations):
    def __init__(self, size, control, pace=0):
        self.image = bytearray(size)
        self.forget = os.path.join(control, "forget")
        self.stall = os.path.join(control, "stall")
        self.pace = pace

    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_size=0,
                        st_ctime=now, st_mtime=now, st_atime=now)
        if path == "/card.img":
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(self.image),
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

    def read(self, path, size, offset, fh):
        self.wait_while_stalled()
        return bytes(self.image[offset:offset + size])

    def write(self, path, data, offset, fh):
        if offset + len(data) > len(self.image):
            raise FuseOSError(errno.ENOSPC)
        self.wait_while_stalled()
        if self.pace:
            time.sleep(len(data) / self.pace)
        if not os.path.exists(self.forget):
            self.image[offset:offset + len(data)] = data
        return len(data)

    def truncate(self, path, length, fh=None):
        if length != len(self.image):
            raise FuseOSError(errno.EPERM)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        return 0


if __name__ == "__main__":
    mount_point, size, control = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    pace = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    FUSE(LyingCard(size, control, pace), mount_point, foreground=True, direct_io=True,
         nothreads=True)
