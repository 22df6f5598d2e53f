#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives.h"

// A small tmpfs mounted under /media: a real card volume that the program finds by its letter
// and that can be filled up, pulled and put back (at the same mount point, so the program sees
// the same volume again). Needs root; tests skip without it.
class TmpfsCard {
public:
    // `name` orders the volume among the others: mount points are lettered in sorted order.
    // `under`: where it is mounted ("/media", or "/mnt" for a disk of the machine's own).
    explicit TmpfsCard(const char* size, const std::string& name = "",
                       const std::string& under = "/media")
        : size_(size) {
        static int serial = 0;
        mountPoint_ = under + "/ludrin-test-" + std::to_string(getpid()) + "-" + name +
                      std::to_string(serial++);
        std::filesystem::create_directories(mountPoint_);
        Mount();
    }
    ~TmpfsCard() {
        Unmount();
        std::error_code ec;
        std::filesystem::remove(mountPoint_, ec);
    }
    bool mounted() const { return mounted_; }
    const std::string& path() const { return mountPoint_; }
    void Mount() {
        if (mounted_) return;
        std::string options = "size=" + size_;
        mounted_ = ::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    void Unmount() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    // The drive letter the program gives this volume ("F:"), "" when it has none.
    std::string Drive(Drives& drives) const {
        drives.LogicalDriveMask();
        for (char letter = 'C'; letter <= 'Z'; ++letter)
            if (drives.RootOf(letter) == mountPoint_) return std::string{letter, ':'};
        return "";
    }
    // Writes until the volume has no room left.
    void Fill() {
        FILE* f = std::fopen((mountPoint_ + "/filler").c_str(), "wb");
        std::vector<char> block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() &&
               std::fflush(f) == 0) {}
        std::fclose(f);
    }
    // Gives back `bytes` of the filler's room, so that a larger write fails part-way.
    void Free(uintmax_t bytes) {
        std::string filler = mountPoint_ + "/filler";
        uintmax_t size = std::filesystem::file_size(filler);
        std::filesystem::resize_file(filler, size > bytes ? size - bytes : 0);
    }

private:
    std::string size_;
    std::string mountPoint_;
    bool mounted_ = false;
};
