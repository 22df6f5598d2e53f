#pragma once
#include <string>
#include <vector>

// What the command line asks for. The program takes no arguments of its own beyond these two;
// the toolkit's own options (-platform, -style ...) are taken out before the rest is read.
enum class CommandLineAction { Run, Help, Version, Error };

CommandLineAction ReadCommandLine(const std::vector<std::string>& arguments);

// "Usage: ludrin [--help | --version]" with a line on what each does.
std::string UsageText();

// "Ludrin 1.12 (1.1.2.1)": the title's version and the full one.
std::string VersionLine();
