#pragma once
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk_service.h"

// The desktop's disk service as a test scripts it: its volumes, and mounts that make a
// directory of the test's stand for the mount point. Every call is recorded. As the real
// service, it may be called from a card's job: its calls take turns.
class FakeDiskService : public DiskService {
public:
    bool Serving() override { return serving; }
    bool Settling() override { return settling; }
    std::vector<ServiceVolume> Volumes() override {
        std::lock_guard<std::mutex> lock(mutex);
        return serving ? volumes : std::vector<ServiceVolume>();
    }
    bool Mount(const std::string& object, std::string& mountPoint, std::string& error) override {
        Stall();
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("Mount " + object);
        if (!refuseMount.empty()) {
            error = refuseMount;
            return false;
        }
        ServiceVolume* v = Find(object);
        v->mountPoint = mountRoot + "/" + (v->label.empty() ? "disk" : v->label);
        std::filesystem::create_directories(v->mountPoint);
        mountPoint = v->mountPoint;
        return true;
    }
    bool Unmount(const std::string& object, std::string& error) override {
        Stall();
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("Unmount " + object);
        if (!refuseUnmount.empty()) {
            error = refuseUnmount;
            return false;
        }
        Find(object)->mountPoint.clear();
        return true;
    }
    bool PowerOff(const std::string& drive, std::string&) override {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("PowerOff " + drive);
        return true;
    }
    // A service that takes its time over a mount or an unmount (checking the file system,
    // asking for a password).
    void Stall() {
        if (stallMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
    }
    ServiceVolume* Find(const std::string& object) {
        for (ServiceVolume& v : volumes)
            if (v.object == object) return &v;
        return nullptr;
    }

    std::vector<ServiceVolume> volumes;
    bool serving = true;        // false: the service hangs or has no objects
    bool settling = false;      // true: its first reading is still to come
    std::string mountRoot;      // where mounts appear
    std::string refuseMount;    // the reason a mount is refused, "" to allow it
    std::string refuseUnmount;  // the reason an unmount is refused (busy), "" to allow it
    int stallMs = 0;            // how long each mount and unmount takes
    std::vector<std::string> calls;
    std::mutex mutex;
};
