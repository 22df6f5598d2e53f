#include <QApplication>

#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/vel_app.h"
#include "cli/cli_arguments.h"
#include "cli/cli_main.h"

namespace {

// --help and --version answer without a display: they are read before the toolkit starts.
// True when the program ends here, with `exitCode`.
bool AnswersWithoutWindow(int argc, char** argv, int& exitCode) {
    // A first word that names no command is a mistyped one ("ludrin card"), not the window.
    if (argc > 1 && argv[1][0] != '-') {
        std::fprintf(stderr, "ludrin: unknown command '%s'\n%s", argv[1], UsageText().c_str());
        exitCode = CLI_USAGE;
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        CommandLineAction action = ReadCommandLine({argv[i]});
        if (action == CommandLineAction::Help) {
            std::fputs(UsageText().c_str(), stdout);
            exitCode = 0;
            return true;
        }
        if (action == CommandLineAction::Version) {
            std::printf("%s\n", VersionLine().c_str());
            exitCode = 0;
            return true;
        }
        // The toolkit's options have one dash; a long option of ours that does not exist is
        // refused here, also without a display.
        if (std::strncmp(argv[i], "--", 2) == 0) {
            std::fprintf(stderr, "ludrin: unknown argument '%s'\n%s", argv[i], UsageText().c_str());
            exitCode = CLI_USAGE;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The card work of the pages, without a window: ludrin cards|device|store|eject|check ...
    if (argc > 1 && IsCliCommand(argv[1])) return RunCliCommand(argc, argv);
    int exitCode = 0;
    if (AnswersWithoutWindow(argc, argv, exitCode)) return exitCode;
    QApplication app(argc, argv);  // takes out the toolkit's own options
    std::vector<std::string> rest(argv + 1, argv + argc);
    if (ReadCommandLine(rest) != CommandLineAction::Run) {
        std::fprintf(stderr, "ludrin: unknown argument '%s'\n%s", rest.front().c_str(),
                     UsageText().c_str());
        return CLI_USAGE;
    }
    CVelApp ludrin(app);
    return ludrin.Run();
}
