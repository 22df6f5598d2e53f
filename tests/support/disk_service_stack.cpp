/*
 * Runs the real disk service for tests and makes loop devices and card images for it through shell
 * commands. Start brings up the system bus, udev, the authority service and the disk service in
 * that order, and keeps the process ids by which the destructor stops them. A ServiceLoop asks the
 * running service for its device, so Start must have returned "" before one is made.
 */
#include "support/disk_service_stack.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Full paths, because execv does not search PATH; Start checks them with access() before it
// changes anything.
constexpr const char* kUdisksd = "/usr/libexec/udisks2/udisksd";
constexpr const char* kPolkitd = "/usr/lib/polkit-1/polkitd";
constexpr const char* kUdevd = "/lib/systemd/systemd-udevd";
// Loop devices over images with "usb-card" in their path are no system devices, as a card in a
// USB reader is not.
constexpr const char* kReaderRule = "/run/udev/rules.d/90-ludrin-test-usb-card.rules";

// Returns the child's id even when the program cannot be run, since that shows only in the child;
// callers find out by waiting for the service's bus name.
pid_t Spawn(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stream buffers that the child copied from the test
        // program.
        _exit(127);
    }
    return pid;
}

bool WaitForName(const char* name) {
    return std::system(("gdbus wait --system --timeout 15 " + std::string(name)).c_str()) == 0;
}

// The temporary stream is closed at the end of its statement, so the rule is complete on disk
// before udev is told to reload.
void InstallReaderRule() {
    fs::create_directories(fs::path(kReaderRule).parent_path());
    std::ofstream(kReaderRule) << "SUBSYSTEM==\"block\", KERNEL==\"loop*\", "
                                  "ATTR{loop/backing_file}==\"*usb-card*\", "
                                  "ENV{UDISKS_SYSTEM}=\"0\"\n";
    std::system("udevadm control --reload >/dev/null 2>&1");
}

}  // namespace

// Gives "" when the command cannot be started; its exit status is dropped, and a trailing line
// break stays in the text.
std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        pclose(out);
    }
    return text;
}

std::string DiskServiceStack::Start() {
    if (geteuid() != 0) return "not root: the disk service cannot be started";
    for (const char* program : {kUdisksd, kPolkitd, kUdevd, "/usr/bin/udisksctl"})
        if (access(program, X_OK) != 0) return std::string(program) + " is not installed";
    InstallReaderRule();
    struct stat socket {};
    // On this path no process id is set, so the destructor leaves the running bus and its services
    // alone.
    if (::stat("/run/dbus/system_bus_socket", &socket) == 0) {
        // A system bus runs already: tested against only when it has the service.
        if (std::system("gdbus wait --system --timeout 2 org.freedesktop.UDisks2") == 0) return "";
        return "a system bus runs here without the disk service";
    }
    fs::create_directories("/run/dbus");
    std::string pid = CommandOutput("dbus-daemon --system --fork --print-pid 1");
    // Empty output gives 0, which counts as a failed start.
    busPid_ = std::atoi(pid.c_str());
    if (busPid_ <= 0) return "the system bus did not start";
    if (std::system((std::string(kUdevd) + " --daemon >/dev/null 2>&1").c_str()) == 0)
        udevPid_ = std::atoi(CommandOutput("pidof systemd-udevd").c_str());
    // Replays the events of block devices that were there before udev started.
    std::system("udevadm trigger --subsystem-match=block && udevadm settle");
    polkitPid_ = Spawn({kPolkitd, "--no-debug"});
    if (!WaitForName("org.freedesktop.PolicyKit1")) return "the authority service did not start";
    udisksPid_ = Spawn({kUdisksd, "--no-debug"});
    if (!WaitForName("org.freedesktop.UDisks2")) return "the disk service did not start";
    return "";
}

DiskServiceStack::~DiskServiceStack() {
    // These two are direct children and can be waited for; udev and the bus put themselves in the
    // background. Ids of 0 must be skipped, as kill(0) would signal the test's own process group.
    for (pid_t pid : {udisksPid_, polkitPid_}) {
        if (pid <= 0) continue;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    for (pid_t pid : {udevPid_, busPid_})
        if (pid > 0) kill(pid, SIGTERM);
    // A socket left behind would make the next Start believe that a bus is running.
    if (busPid_ > 0) {
        fs::remove("/run/dbus/pid");
        fs::remove("/run/dbus/system_bus_socket");
    }
    std::error_code ec;
    fs::remove(kReaderRule, ec);
}

ServiceLoop::ServiceLoop(const std::string& image, const std::string& options) {
    output_ =
        CommandOutput("udisksctl loop-setup --no-user-interaction " + options + " -f " + image);
    size_t at = output_.find("/dev/loop");
    if (at == std::string::npos) return;
    // Cuts the name out of the service's sentence: "... as /dev/loop3." gives "/dev/loop3",
    // without the full stop.
    device_ = output_.substr(at, output_.find_first_of(". \n", at) - at);
    std::system("udevadm settle --timeout=10");
}

ServiceLoop::~ServiceLoop() {
    if (device_.empty()) return;
    // A mounted device cannot be deleted cleanly, so it is unmounted first; if it was not mounted,
    // the error is ignored.
    std::system(
        ("udisksctl unmount --no-user-interaction -b " + device_ + " >/dev/null 2>&1").c_str());
    std::system(
        ("udisksctl loop-delete --no-user-interaction -b " + device_ + " >/dev/null 2>&1").c_str());
}

std::string MakeCardImage(const std::string& image, const std::string& label,
                          const std::vector<std::pair<std::string, std::string>>& files) {
    std::string content = image + ".content";
    fs::create_directories(content);
    for (const auto& [name, bytes] : files)
        std::ofstream(content + "/" + name, std::ios::binary) << bytes;
    // mkfs.ext4 -d copies the folder into the new file system, so nothing has to be mounted to
    // fill the image.
    std::string mkfs = "truncate -s 16M " + image + " && mkfs.ext4 -q -L " + label + " -d " +
                       content + " " + image + " >/dev/null 2>&1";
    bool made = std::system(mkfs.c_str()) == 0;
    fs::remove_all(content);
    return made ? image : "";
}
