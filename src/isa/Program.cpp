/*
 * Puts configurations in force and chooses the one used at start-up. Both loading methods go
 * through ReadConfiguration, which applies the defaults, reads the file and applies again, and
 * they add the messages to the user. A file that cannot be read leaves LoadConfiguration as an
 * exception, whereas start-up catches it and reports it in a box.
 */
#include "isa/Program.h"

#include "common/Errors.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace dravik {

namespace {

constexpr const char* StartupFileName = "Dravik.dcf";
constexpr const char* ConfigurationExtension = ".dcf";

bool EndsWithName(const std::string& name, const std::string& suffix) {
    // The length test comes first because the unsigned subtraction would wrap round for a name
    // shorter than the suffix.
    return name.size() >= suffix.size() && SameName(name.substr(name.size() - suffix.size()), suffix);
}

} // namespace

TProgram::TProgram(TUserInterface& userInterface) : userInterface_(userInterface) {
    Apply();
}

bool TProgram::ReadConfiguration(const std::string& fileName) {
    configuration_.SetDefaults();
    // Applied before the read so that, if LoadFromFile throws, the field widths and name width
    // already match the defaults.
    Apply();
    const bool corrupt = configuration_.LoadFromFile(fileIO_, fileName);
    Apply();
    return corrupt;
}

void TProgram::WarnCorruptConfiguration() {
    userInterface_.ShowMessageBox(ConfigurationCorruptText, "Warning", TMsgIcon::Information,
                                  TMsgButtons::Ok);
}

bool TProgram::LoadConfiguration(const std::string& fileName) {
    const bool corrupt = ReadConfiguration(fileName);
    if (corrupt) WarnCorruptConfiguration();
    return corrupt;
}

bool TProgram::LoadStartupConfiguration(const std::string& folder,
                                        const std::function<void()>& beforeWarning) {
    configuration_.SetDefaults();
    Apply();
    const std::string file = FindStartupConfiguration(folder);
    if (file.empty()) return false;
    bool corrupt = false;
    try {
        corrupt = ReadConfiguration(file);
    } catch (const EInOutError& error) {
        userInterface_.ShowMessageBox(error.what(), "Error", TMsgIcon::Error, TMsgButtons::Ok);
        return false;
    }
    if (!corrupt) return false;
    // Calling an empty std::function throws, so the default argument has to be skipped here.
    if (beforeWarning) beforeWarning();
    WarnCorruptConfiguration();
    return true;
}

std::string TProgram::FindStartupConfiguration(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms report a failed listing through ec instead of throwing; the loop then
    // ends and the files found so far still count.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
         !ec && it != end; it.increment(ec)) {
        // A separate error code lets an entry whose type cannot be read be skipped without ending
        // the loop.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (EndsWithName(it->path().filename().string(), ConfigurationExtension)) files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the choice repeatable. The comparison is
    // case-sensitive: "B.dcf" comes before "a.dcf".
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    for (const fs::path& file : files)
        if (SameName(file.filename().string(), StartupFileName)) return file.string();
    return files.empty() ? std::string() : files.front().string();
}

} // namespace dravik
