/*
 * Takes one command from its arguments to its exit code. Wrong arguments are refused before any Qt
 * object is made; after that the settings, the disk service, the drives and the output are built
 * and entered in the shared Services, and the command is chosen by its name. The services point at
 * locals of this function, so they are reset before it returns.
 */
#include "cli/cli_main.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <ctime>
#include <memory>

#include "card/volume_drives.h"
#include "cli/cli_check.h"
#include "cli/cli_every_card.h"
#include "cli/cli_jobs.h"
#include "cli/cli_output.h"
#include "platform/services.h"
#include "platform_qt/picture_worker_path.h"
#include "platform_qt/qt_settings_store.h"
#include "platform_qt/udisks_service.h"
#include "slideshow/picture_batch.h"

int RunCliCommand(int argc, char** argv) {
    // The program's own name is skipped, which needs an argc of at least 1.
    CliRequest request = ReadCliArguments(std::vector<std::string>(argv + 1, argv + argc));
    // Many cards are written only when the person running it answered for them.
    if (request.error.empty() && request.everyCard && !request.yes && !::isatty(STDIN_FILENO))
        request.error =
            "store --every-card names the cards and asks first: run it on a terminal, or give "
            "--yes";
    if (!request.error.empty()) {
        std::fprintf(stderr, "ludrin: %s (see ludrin --help)\n", request.error.c_str());
        return CLI_USAGE;
    }
    QCoreApplication app(argc, argv);  // the settings and the disk service, no window
    QCoreApplication::setOrganizationName("VELRange");
    QCoreApplication::setApplicationName("Ludrin");
    QtSettingsStore settings;
    std::unique_ptr<UDisksService> disks = UDisksService::Connect();
    // Without the disk service the drives work from the settings alone. `disks` is declared first,
    // so it outlives the drives made with it.
    std::unique_ptr<VolumeDrives> drives = disks ? std::make_unique<VolumeDrives>(settings, *disks)
                                                 : std::make_unique<VolumeDrives>(settings);
    CliOutput out(request.json);
    // A reference to the shared object, so the assignments below are seen by all code that calls
    // services().
    Services& s = services();
    s.settings = &settings;
    s.drives = drives.get();
    s.prompt = &out;
    s.progress = &out;
    s.nowSeconds = [] { return static_cast<long long>(std::time(nullptr)); };
    SetPictureWorkerProgram(PictureWorkerPath());
    CliOutput::CatchInterrupt();

    // Stays the result when the command matches none of the names below.
    CliExit exit = CLI_USAGE;
    if (request.command == "cards") exit = ListCards(*drives, out);
    if (request.command == "device") exit = ShowDeviceData(*drives, request, out);
    if (request.command == "store")
        exit = request.everyCard ? StoreOnEveryCard(*drives, request, out)
                                 : StoreOnCard(*drives, request, out);
    if (request.command == "eject") exit = EjectCard(*drives, request, out);
    if (request.command == "check") exit = CheckOneCard(*drives, request, out);
    // Drops the pointers to settings, drives and output while those objects still exist, so that
    // none is left dangling after the return.
    s = Services();
    return exit;
}
