#pragma once
#include <fcntl.h>
// The built program run as a user runs it from a shell, its output and exit code read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct ProgramRun {
    int exit = -1;
    std::string out, err;
    std::vector<std::string> lines;  // of standard output
};

// Runs the program with the arguments, HOME of its own and no display. With `interruptAfter`,
// Ctrl+C reaches it once that many lines of standard output have come: the program alone, or,
// with `wholeGroup`, every process of its group, as a terminal sends it (`signal`: SIGHUP for a
// terminal closed). Without `diskService`
// it finds no system bus and reads the mount table.
inline ProgramRun Ludrin(const std::vector<std::string>& arguments, const std::string& home,
                         int interruptAfter = -1, bool diskService = false, bool wholeGroup = false,
                         int signal = SIGINT) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);  // a group of its own, as a shell gives a command
        // No terminal to answer a question from: a test never waits for a person.
        int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        if (!diskService) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        std::vector<char*> argv{const_cast<char*>(LUDRIN_PROGRAM)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(LUDRIN_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ProgramRun run;
    std::thread errors([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
            run.err.append(buffer, size_t(n));
    });
    char buffer[4096];
    int lines = 0;
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        run.out.append(buffer, size_t(n));
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n' && ++lines == interruptAfter)
                ::kill(wholeGroup ? -child : child, signal);
    }
    errors.join();
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::istringstream stream(run.out);
    for (std::string line; std::getline(stream, line);) run.lines.push_back(line);
    return run;
}

// The value of a key in a JSON line of the program's ("job":"labels" gives labels).
inline std::string Field(const std::string& line, const std::string& key) {
    std::string marker = "\"" + key + "\":";
    size_t at = line.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
    return line.substr(at, line.find_first_of(",}", at) - at);
}

inline std::vector<std::string> EventsOf(const ProgramRun& run, const std::string& event) {
    std::vector<std::string> found;
    for (const std::string& line : run.lines) {
        EXPECT_TRUE(line.size() >= 2 && line.front() == '{' && line.back() == '}') << line;
        if (Field(line, "event") == event) found.push_back(line);
    }
    return found;
}
