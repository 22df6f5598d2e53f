#pragma once

// Runs a command of the command line (`ludrin cards|device|store|eject|check ...`) without a
// display and returns its exit code.
int RunCliCommand(int argc, char** argv);
