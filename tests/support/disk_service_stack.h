#pragma once
// The desktop's real disk service for tests, as root: a system bus, udev, the authority service
// and the disk service, started by the test (and stopped by process id) when no system bus runs.
#include <sys/types.h>

#include <string>
#include <vector>

// What the shell command wrote on its standard output.
std::string CommandOutput(const std::string& command);

class DiskServiceStack {
public:
    // Why the stack cannot be had, or "" once it runs. Loop devices over image files with
    // "usb-card" in their path are then offered as cards in USB readers are (udev marks them as
    // no system devices); others stay system devices, which the service does not offer.
    std::string Start();
    ~DiskServiceStack();

private:
    pid_t busPid_ = 0, udevPid_ = 0, polkitPid_ = 0, udisksPid_ = 0;
};

// A loop device set up through the disk service over an image file, deleted again at the end.
class ServiceLoop {
public:
    // `options` are udisksctl loop-setup's ("--read-only").
    explicit ServiceLoop(const std::string& image, const std::string& options = "");
    ~ServiceLoop();
    ServiceLoop(const ServiceLoop&) = delete;
    ServiceLoop& operator=(const ServiceLoop&) = delete;
    const std::string& device() const { return device_; }  // "" when the set-up failed
    const std::string& setUpOutput() const { return output_; }

private:
    std::string device_, output_;
};

// An ext4 card image labelled `label` holding `files` (name, content); "" when mkfs failed.
std::string MakeCardImage(const std::string& image, const std::string& label,
                          const std::vector<std::pair<std::string, std::string>>& files);
