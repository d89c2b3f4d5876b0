#pragma once
// Running checks: each check on a machine of its own, opened afresh (so a check never sees what an
// earlier one stored), reset, clocked until its "until" registers all hold their values or its cycles
// have run, then "drain" cycles more when they held; then its expectations compared with the machine.
// A folder is graded by opening the check file's project with the folder's files; the window grades
// a copy of its own machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "check/CheckFile.h"
#include "check/RunMachine.h"
#include "common/UserInterface.h"
#include "isa/Program.h"

namespace dravik {

class TKernelListener;

// One way a check fell short: "R3", want "0000016A", got "00000000". A failure that is not a
// comparison (a file that cannot be read) has an empty Want and the reason in Got.
struct TCheckFailure {
    std::string What, Want, Got;
    bool operator==(const TCheckFailure&) const = default;
};

struct TCheckResult {
    std::string Name;
    bool Pass = false;
    // The cycle at which the run stopped: "until" held, the cycles ran out or an error stopped it
    // (before the drain cycles).
    std::int32_t Cycle = 0;
    std::vector<TCheckFailure> Failures;
    std::vector<std::string> Messages; // every message box shown, in order
    bool operator==(const TCheckResult&) const = default;
};

struct TFolderResult {
    std::string Dir; // as given
    std::vector<TCheckResult> Checks;
    int Passed() const;
    bool operator==(const TFolderResult&) const = default;
};

// A machine for one check, with its own user interface (which answers every box with its default
// and records it) and its own program-wide objects, so machines on other threads share nothing.
struct TCheckMachine {
    TScriptedUserInterface UI;
    TProgram Program{UI};
    std::unique_ptr<TRunMachine> Machine;
};
// Builds the machine of a check in the object given (configuration, machine, project); raises for a
// file that cannot be read.
using TMachineBuilder = std::function<void(TCheckMachine&)>;

// Every check of the file on machines from the builder, in the order of the file. The options of the
// file and of each check are applied to each machine before it is reset. A builder that raises fails
// every check with its error.
TFolderResult RunChecks(const TCheckFile& file, const TMachineBuilder& build, const std::string& dir);

// The check file's project with the files of the folder: the configuration, the project and every
// file the project names taken from the folder when there, else from the check file's folder. Without
// "config", the configuration the start-up rule finds in the folder, else in the check file's folder.
// The listener, when given, hears of the progress of every check's run and may stop it (the check
// then fails as it stands); it is called from the threads of RunFolders.
TFolderResult RunFolder(const TCheckFile& file, const std::string& dir, TKernelListener* listener = nullptr);

// The folders, up to jobs of them at once on threads of their own; the results in the order of the
// folders, whatever jobs is.
std::vector<TFolderResult> RunFolders(const TCheckFile& file, const std::vector<std::string>& dirs, int jobs,
                                      TKernelListener* listener = nullptr);

// A file of the folder when it is there, else the check file's folder's; names with a folder of
// their own stay as they are resolved.
std::string FindCheckedFile(const TCheckFile& file, const std::string& dir, const std::string& name);

} // namespace dravik
