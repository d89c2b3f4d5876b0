#pragma once
// Runs the built command-line program (DRAVIK_CLI) from the tests: the arguments quoted for the shell,
// standard input empty, and what the program printed and returned.
#include "common/TempDir.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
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

} // namespace dravik::test
