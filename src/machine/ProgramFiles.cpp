/*
 * Recognises project files by extension, turns a command-line argument into an absolute path with
 * its folder and kind, and finds an examples folder that exists. StartProject has the extension
 * judged first, so a name of the wrong type is refused before the disk is consulted. It reports
 * failure by exception, while the folder search answers with an empty string.
 */
#include "machine/ProgramFiles.h"

#include "common/Errors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace dravik {

namespace {

namespace fs = std::filesystem;

// Passing an error code makes a folder that cannot be queried count as absent instead of throwing,
// so the search moves on to the next candidate.
bool IsFolder(const fs::path& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder, error);
}

} // namespace

std::optional<TProjectKind> ProjectKindOf(const std::string& fileName) {
    std::string extension = fs::path(fileName).extension().string();
    // Taking unsigned char matters: tolower is undefined for negative values, which a non-ASCII
    // byte gives where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".ppr") return TProjectKind::Pipelined;
    if (extension == ".mpr") return TProjectKind::Microprogrammed;
    return std::nullopt;
}

TStartProject StartProject(const std::string& argument) {
    const std::optional<TProjectKind> kind = ProjectKindOf(argument);
    if (!kind) throw EDravikError("'" + argument + "' is not a project file (.ppr or .mpr)");
    std::error_code error;
    const fs::path file = fs::absolute(fs::path(argument), error).lexically_normal();
    // A missing file leaves error clear, whereas a failed query sets it, hence the two separate
    // messages below.
    const bool exists = !error && fs::exists(file, error);
    if (error) throw EInOutError("Cannot open file " + argument + ": " + error.message());
    if (!exists)
        throw EInOutError("Cannot open file " + argument + ": " + std::generic_category().message(ENOENT));
    if (!fs::is_regular_file(file, error))
        throw EInOutError("Cannot open file " + argument + ": not a regular file");
    return {file.string(), file.parent_path().string(), *kind};
}

std::string FindExamplesFolder(const std::string& programFolder, const std::string& installedRelative,
                               const std::string& sourceFolder) {
    if (!programFolder.empty()) {
        const fs::path installed = (fs::path(programFolder) / installedRelative).lexically_normal();
        if (IsFolder(installed)) return installed.string();
    }
    if (IsFolder(sourceFolder)) return fs::path(sourceFolder).lexically_normal().string();
    return std::string();
}

} // namespace dravik
