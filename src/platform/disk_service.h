#pragma once
#include <string>
#include <vector>

// A file system as the desktop's disk service knows it: a card in a reader, a stick, whether
// mounted or not.
struct ServiceVolume {
    std::string object;      // the service's name for it
    std::string device;      // "/dev/sdb1"
    std::string uuid;        // "" when it has none
    std::string label;       // "" when it has none
    std::string mountPoint;  // where it is mounted; "" when nobody mounted it
    std::string drive;       // the service's name for the drive that holds it; "" when none
    bool canPowerOff = false;
    bool readOnly = false;  // the medium takes no writes (a card whose lock switch is set)
    std::string reader = {};  // the drive's maker, model and serial number; "" when none
};

// The desktop's disk service: the file systems a user may mount, and mounting, unmounting and
// powering off on the user's behalf. Every failure comes with the service's reason. Mount,
// Unmount and PowerOff may be called from any thread (a card's job); Volumes from the thread
// that made the service.
class DiskService {
public:
    virtual ~DiskService() = default;
    // False while the service does not serve: its last reading of the file systems got no answer
    // in time, or an answer without a single object, as from a service that hangs or has not
    // come up. The mount table then stands in for it.
    virtual bool Serving() = 0;
    // True while the service's first reading is still to come: what the mount table shows
    // meanwhile is a stand-in for a moment, not a change of the cards present.
    virtual bool Settling() { return false; }
    // The file systems offered to the user, as they are now.
    virtual std::vector<ServiceVolume> Volumes() = 0;
    virtual bool Mount(const std::string& object, std::string& mountPoint, std::string& error) = 0;
    virtual bool Unmount(const std::string& object, std::string& error) = 0;
    virtual bool PowerOff(const std::string& drive, std::string& error) = 0;
};
