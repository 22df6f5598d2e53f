/*
 * Turns the arguments into one action and builds the texts that answer them. No argument means
 * run, and more than one is an error even if the first is --help, so a caller with several must
 * pass them singly.
 */
#include "app/command_line.h"

#include "app/version_text.h"
#include "cli/cli_arguments.h"

CommandLineAction ReadCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return CommandLineAction::Run;
    if (arguments.size() > 1) return CommandLineAction::Error;
    if (arguments[0] == "--help" || arguments[0] == "-h") return CommandLineAction::Help;
    if (arguments[0] == "--version") return CommandLineAction::Version;
    return CommandLineAction::Error;
}

std::string UsageText() {
    return "Usage: ludrin [--help | --version]\n"
           "       ludrin cards|device|store|eject|check ...\n"
           "Service tool for the SD card of VEL water dispensers.\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n" +
           CliUsageText();
}

std::string VersionLine() {
    std::string full;
    for (char c : std::string(kFileVersion))
        if (c != ' ') full += c == ',' ? '.' : c;
    return "Ludrin " + FormatVersionText(kFileVersion) + " (" + full + ")";
}
