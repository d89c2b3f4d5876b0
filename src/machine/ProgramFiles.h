#pragma once
// Where the desktop program finds its files outside the configuration rule: a project file named on
// its command line (a double click in a file manager) and the bundled examples, installed or in the
// source tree.
#include <optional>
#include <string>

namespace dravik {

enum class TProjectKind { Pipelined, Microprogrammed };

// ".ppr" is a pipelined project, ".mpr" a microprogrammed one (letter case aside); nothing otherwise.
std::optional<TProjectKind> ProjectKindOf(const std::string& fileName);

// A project named on the command line: its whole name, the folder in which the start-up configuration
// rule runs (the project's own), and the architecture window that opens it.
struct TStartProject {
    std::string FileName;
    std::string Folder;
    TProjectKind Kind = TProjectKind::Pipelined;
};

// The project of a command-line argument, resolved against the current folder. Raises EDravikError
// for a name that is not a project file and EInOutError, naming the file, when it does not exist.
TStartProject StartProject(const std::string& argument);

// The examples folder: the installed one (relative to the folder of the running program, as
// InstalledExamplesFolder says), else the one of the source tree the program was built from; empty
// when neither exists. Both candidates are parameters so that tests can point them anywhere.
std::string FindExamplesFolder(const std::string& programFolder, const std::string& installedRelative,
                               const std::string& sourceFolder);

} // namespace dravik
