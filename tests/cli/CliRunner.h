#pragma once
// Runs the built command-line program (DRAVIK_CLI) from the tests: the arguments quoted for the shell,
// standard input empty, and what the program printed and returned; or started as a child process that
// gets a signal.
#include "common/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dravik::test {

struct TCliRun {
    std::string Out, Err;
    int Status = -1; // the exit status; -1 when the program did not exit normally or did not start
};

// The argument in single quotes for the shell.
inline std::string ShellQuoted(const std::string& argument) {
    std::string text = "'";
    for (char c : argument)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// The program started in the folder (the current one when empty). With an error file, the error
// output is written there and read back into Err; without, it goes to the test's own.
inline TCliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder = "",
                      const std::string& errFile = "") {
    std::string command = folder.empty() ? std::string() : "cd " + ShellQuoted(folder) + " && ";
    command += ShellQuoted(DRAVIK_CLI);
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    if (!errFile.empty()) command += " 2>" + ShellQuoted(errFile);
    command += " </dev/null";
    TCliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Out.append(buffer, n);
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errFile.empty()) run.Err = TTempDir::Read(errFile);
    return run;
}

// Whether the process catches the signal, from its line "SigCgt:" in /proc (the signals it has handlers
// for, as a hexadecimal mask of bit signal - 1).
inline bool CatchesSignal(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u) != 0;
    return false;
}

// The program started in the folder with its output going to two files there; once it has installed
// its handler for the signal, the signal is sent, and what it printed and returned is collected. A
// program that does not end soon after is killed (the status is then -1).
inline TCliRun RunCliUntilSignal(const std::vector<std::string>& arguments, const std::string& folder,
                                 int signal) {
    const std::string out = folder + "/signal-out.txt", err = folder + "/signal-err.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    std::vector<std::string> words{DRAVIK_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, DRAVIK_CLI, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    TCliRun run;
    if (started != 0) return run;

    using namespace std::chrono_literals;
    auto waitFor = [](std::chrono::milliseconds limit, auto done) {
        for (auto left = limit; left > 0ms; left -= 5ms) {
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    int status = 0;
    auto exited = [pid, &status] { return waitpid(pid, &status, WNOHANG) == pid; };
    if (waitFor(30000ms, [pid, signal] { return CatchesSignal(pid, signal); })) {
        std::this_thread::sleep_for(50ms); // most often into the run itself
        kill(pid, signal);
    }
    if (!waitFor(30000ms, exited)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return run;
    }
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = TTempDir::Read(out);
    run.Err = TTempDir::Read(err);
    return run;
}

} // namespace dravik::test
