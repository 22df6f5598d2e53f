/*
 * Runs the Python file system as a child process that serves `mount` from `backing`, both
 * directories under `work`. The constructor waits for the mount to appear, so callers check
 * ready() before using path(). The destructor takes down the mount and the child but leaves the
 * directories.
 */
#pragma once
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The pass-through card, mounted for the life of the object, with the quirks of
// passthrough_card.py asked for ("--folds-case", ...).
class PassThroughCard {
public:
    explicit PassThroughCard(const std::string& work, const std::vector<std::string>& quirks = {})
        : mount_(work + "/mount") {
        std::string backing = work + "/backing";
        std::filesystem::create_directories(mount_);
        std::filesystem::create_directories(backing);
        // Returning here leaves `server_` at -1, which tells the destructor there is nothing to
        // undo.
        if (::access("/usr/bin/python3", X_OK) != 0 || ::access("/dev/fuse", R_OK) != 0) return;
        server_ = ::fork();
        if (server_ == 0) {
            std::vector<const char*> args = {"python3", LUDRIN_PASSTHROUGH_CARD, mount_.c_str(),
                                             backing.c_str()};
            for (const std::string& quirk : quirks) args.push_back(quirk.c_str());
            // execv needs a null pointer to end the list.
            args.push_back(nullptr);
            ::execv("/usr/bin/python3", const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        // Waits at most 100 times 50 ms, about 5 seconds.
        for (int i = 0; i < 100 && !mounted_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A capacity different from that of `work` shows the mount is up; where the two are
            // equal, the mountpoint command decides.
            mounted_ =
                std::filesystem::space(mount_).capacity != std::filesystem::space(work).capacity ||
                ::system(("mountpoint -q " + mount_).c_str()) == 0;
        }
    }
    ~PassThroughCard() {
        if (server_ <= 0) return;
        ::umount2(mount_.c_str(), MNT_DETACH);
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
    }
    bool ready() const { return mounted_; }
    const std::string& path() const { return mount_; }

private:
    std::string mount_;
    pid_t server_ = -1;
    bool mounted_ = false;
};
