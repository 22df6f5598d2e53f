#pragma once
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/drives.h"

// A card made the way a real one is: a file system on a block device (a loop device over an
// image file), mounted under /media, so that writes and reads go through the kernel's block
// layer and O_DIRECT reaches the "device". Optionally the image lives on a FUSE file system of
// the test's own that can be told to acknowledge writes and keep none (tests/support/
// lying_card.py). Needs root, losetup and mkfs; `ready()` is false where any of it is missing.
class LoopCard {
public:
    // Ext4Clusters32k: 1 kB blocks allocated in clusters of 32 kB, as a large SD card's FAT
    // allocates; its file system reports the block, not the cluster, as its unit. Tmpfs: no
    // block device at all, a card of memory pages.
    enum class Format { Ext4, Ext4Clusters32k, Tmpfs };

    // `lying`: the image lives on the test's FUSE file system (see Forget, Stall); with
    // `bytesPerSecond` there, writes reach it at that pace.
    // `inUsbReader`: the desktop's disk service offers it as a card in a USB reader (see
    // support/disk_service_stack.h).
    // `keeps` > 0 (lying only): a counterfeit that claims `sizeBytes` and keeps only its first
    // `keeps` bytes; past them it drops what is written, or with `wrapFrom` >= 0 writes it again
    // from `wrapFrom` on. Its file system keeps its tables in its first part (no journal, one
    // block group of 4 kB blocks, so at most 128 MB), as a card's FAT does.
    LoopCard(Format format, long long sizeBytes, bool lying = false, long long bytesPerSecond = 0,
             bool inUsbReader = false, long long keeps = 0, long long wrapFrom = -1)
        : keeps_(keeps), wrapFrom_(wrapFrom) {
        static int serial = 0;
        std::string id = std::to_string(getpid()) + "-" + std::to_string(serial++);
        work_ = (inUsbReader ? "/tmp/ludrin-usb-card-" : "/tmp/ludrin-loop-") + id;
        mountPoint_ = "/media/ludrin-test-loop-" + id;
        std::filesystem::create_directories(work_ + "/control");
        std::filesystem::create_directories(mountPoint_);
        if (format == Format::Tmpfs) {
            std::string options = "size=" + std::to_string(sizeBytes);
            mounted_ = ::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) == 0;
            return;
        }
        std::string image = work_ + "/card.img";
        if (lying) {
            std::filesystem::create_directories(work_ + "/fuse");
            if (!StartLyingStore(sizeBytes, bytesPerSecond)) return;
            image = work_ + "/fuse/card.img";
        } else {
            std::ofstream{image};
            std::filesystem::resize_file(image, static_cast<uintmax_t>(sizeBytes));
        }
        device_ = Output("losetup -f --show " + image + " 2>/dev/null");
        if (device_.empty()) return;
        std::string mkfs = std::string("mkfs.ext4 -q -F -E nodiscard,lazy_itable_init=0 ") +
                           (format == Format::Ext4 ? "-b 4096 " : "-O bigalloc -C 32768 ") +
                           (keeps > 0 ? "-O ^has_journal " : "") +
                           device_;
        if (std::system((mkfs + " >/dev/null 2>&1").c_str()) != 0) return;
        mounted_ = ::mount(device_.c_str(), mountPoint_.c_str(), "ext4", 0, nullptr) == 0;
    }
    ~LoopCard() {
        if (mounted_) ::umount2(mountPoint_.c_str(), 0);
        if (!device_.empty()) {
            // Wherever else it was mounted meanwhile (the disk service mounts a card it ejected
            // when it is chosen again), it goes before its device does.
            std::system(("umount -A " + device_ + " 2>/dev/null").c_str());
            std::system(("losetup -d " + device_ + " 2>/dev/null").c_str());
            std::string backing = "/sys/block/" +
                                  std::filesystem::path(device_).filename().string() +
                                  "/loop/backing_file";
            for (int i = 0; i < 100 && std::filesystem::exists(backing); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (store_ > 0) {
            std::system(("umount -l " + work_ + "/fuse 2>/dev/null").c_str());
            ::kill(store_, SIGTERM);
            ::waitpid(store_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(work_, ec);
        std::filesystem::remove(mountPoint_, ec);
    }
    bool ready() const { return mounted_; }
    const std::string& path() const { return mountPoint_; }
    // From now on the card acknowledges every write and keeps none; Keep ends that.
    void Forget() { std::ofstream(work_ + "/control/forget"); }
    void Keep() { std::filesystem::remove(work_ + "/control/forget"); }
    const std::string& device() const { return device_; }
    // The card taken out of its reader: its mount point let go at once, its device failing
    // every request from now on (its store ends).
    void Pull() {
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
        if (store_ > 0) ::kill(store_, SIGKILL);
    }
    // The card holds every read and write (up to 10 s) until Resume.
    void Stall() { std::ofstream(work_ + "/control/stall"); }
    void Resume() { std::filesystem::remove(work_ + "/control/stall"); }
    // Forgets what the kernel cached of every file system, so that the next reads of the card's
    // files reach its device.
    static void DropCaches() {
        ::sync();
        std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
    }
    // The sectors the device has read so far (from its statistics).
    unsigned long long SectorsRead() const {
        std::ifstream stat("/sys/block/" + std::filesystem::path(device_).filename().string() +
                           "/stat");
        unsigned long long reads = 0, merged = 0, sectors = 0;
        stat >> reads >> merged >> sectors;
        return sectors;
    }
    std::string Drive(Drives& drives) const {
        drives.LogicalDriveMask();
        for (char letter = 'C'; letter <= 'Z'; ++letter)
            if (drives.RootOf(letter) == mountPoint_) return std::string{letter, ':'};
        return "";
    }

private:
    static std::string Output(const std::string& command) {
        std::string text;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, p)) text += line;
            ::pclose(p);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }
    bool StartLyingStore(long long sizeBytes, long long bytesPerSecond) {
        if (::access("/usr/bin/python3", X_OK) != 0 || ::access("/dev/fuse", R_OK) != 0)
            return false;
        std::string size = std::to_string(sizeBytes), pace = std::to_string(bytesPerSecond);
        std::string keeps = std::to_string(keeps_), wrapFrom = std::to_string(wrapFrom_);
        std::string fuse = work_ + "/fuse", control = work_ + "/control";
        store_ = ::fork();
        if (store_ == 0) {
            ::execl("/usr/bin/python3", "python3", LUDRIN_LYING_CARD, fuse.c_str(), size.c_str(),
                    control.c_str(), pace.c_str(), keeps.c_str(), wrapFrom.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists(fuse + "/card.img")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    long long keeps_, wrapFrom_;
    std::string work_, mountPoint_, device_;
    pid_t store_ = -1;
    bool mounted_ = false;
};
