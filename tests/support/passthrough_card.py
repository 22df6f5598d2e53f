#!/usr/bin/python3
"""A card that is a folder of the PC served through FUSE, handing every open's flags to the
folder's own file as they come: a reader that asks for O_DIRECT gets a descriptor whose reads
the backing file system refuses (EINVAL), since this process reads into buffers of its own.

    passthrough_card.py MOUNT_POINT BACKING_FOLDER [QUIRK...]

Quirks, each a card driver's fault seen in the field:
    --loses-renamed-folders  a folder renamed arrives empty (its files are gone)
    --folds-case             names compare without regard to case, as on FAT and exFAT
    --unreadable=TEXT        reading a file whose name holds TEXT fails with EIO
"""
import errno
import os
import shutil
import sys

from fusepy import FUSE, FuseOSError, Operations


class PassThroughCard(Operations):
    def __init__(self, backing, quirks):
        self.backing = backing
        self.loses_renamed_folders = "--loses-renamed-folders" in quirks
        self.folds_case = "--folds-case" in quirks
        self.unreadable = [q.split("=", 1)[1] for q in quirks if q.startswith("--unreadable=")]

    def _path(self, path):
        if not self.folds_case:
            return os.path.join(self.backing, path.lstrip("/"))
        # Each name is the one already there that differs only in case, if any.
        real = self.backing
        for name in [n for n in path.split("/") if n]:
            if not os.path.lexists(os.path.join(real, name)) and os.path.isdir(real):
                name = next((n for n in os.listdir(real) if n.lower() == name.lower()), name)
            real = os.path.join(real, name)
        return real

    def _call(self, function, *args):
        try:
            return function(*args)
        except OSError as e:
            raise FuseOSError(e.errno)

    def getattr(self, path, fh=None):
        st = self._call(os.lstat, self._path(path))
        keys = ("st_ino", "st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime",
                "st_mtime", "st_ctime")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + self._call(os.listdir, self._path(path))

    def statfs(self, path):
        st = self._call(os.statvfs, self._path(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
                "f_flag", "f_frsize", "f_namemax")
        return {key: getattr(st, key) for key in keys}

    def open(self, path, flags):
        return self._call(os.open, self._path(path), flags)

    def create(self, path, mode, fi=None):
        return self._call(os.open, self._path(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def read(self, path, size, offset, fh):
        if any(text in os.path.basename(path) for text in self.unreadable):
            raise FuseOSError(errno.EIO)
        return self._call(os.pread, fh, size, offset)

    def write(self, path, data, offset, fh):
        return self._call(os.pwrite, fh, data, offset)

    def truncate(self, path, length, fh=None):
        self._call(os.truncate, self._path(path), length)

    def release(self, path, fh):
        self._call(os.close, fh)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        self._call(os.fsync, fh)

    def unlink(self, path):
        self._call(os.unlink, self._path(path))

    def rename(self, old, new):
        source, target = self._path(old), self._path(new)
        if self.folds_case and os.path.lexists(target) and os.path.samefile(source, target):
            target = os.path.join(os.path.dirname(target), os.path.basename(new))
        self._call(os.rename, source, target)
        if self.loses_renamed_folders and os.path.isdir(target) and not os.path.islink(target):
            for name in os.listdir(target):
                inner = os.path.join(target, name)
                if os.path.isdir(inner) and not os.path.islink(inner):
                    shutil.rmtree(inner)
                else:
                    os.unlink(inner)

    def mkdir(self, path, mode):
        self._call(os.mkdir, self._path(path), mode)

    def rmdir(self, path):
        self._call(os.rmdir, self._path(path))

    def chmod(self, path, mode):
        self._call(os.chmod, self._path(path), mode)

    def chown(self, path, uid, gid):
        self._call(os.chown, self._path(path), uid, gid)

    def utimens(self, path, times=None):
        self._call(os.utime, self._path(path), times)


if __name__ == "__main__":
    FUSE(PassThroughCard(sys.argv[2], sys.argv[3:]), sys.argv[1], foreground=True, nothreads=True,
         use_ino=True)
