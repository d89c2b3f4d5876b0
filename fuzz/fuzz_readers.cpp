// Feeds arbitrary bytes to every file reader of the system: configuration, code, data, pipeline
// functionality, microcode and both project kinds. The first byte chooses the reader; whatever the
// bytes, reading ends with the model in a usable state or with an error the user is shown.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "common/Errors.h"
#include "common/UserInterface.h"
#include "machine/DmemModel.h"
#include "machine/ImemModel.h"
#include "isa/Program.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"
#include "micro/MicroProject.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeProject.h"

namespace {

using namespace dravik;

void Read(std::uint8_t kind, const std::string& file) {
    TScriptedUserInterface ui;
    TProgram program(ui);
    switch (kind % 7) {
    case 0:
        program.LoadConfiguration(file);
        break;
    case 1:
    case 2:
    case 3:
    case 5: {
        TPipeCode code(program.Configuration(), program.Encoding(), program.FileIO(), ui);
        TPSimulator sim(program, code);
        TPipeProject project(sim, code);
        project.NewProject();
        if (kind % 7 == 1) sim.ImemModel().LoadCode(file);
        if (kind % 7 == 2) sim.DmemModel().LoadData(file);
        if (kind % 7 == 3) code.LoadFunctionality(file);
        if (kind % 7 == 5) project.Open(file);
        sim.Run(20);
        break;
    }
    default: {
        TMicroCode code(program.Configuration(), program.Encoding(), program.Unravel(), program.FileIO(), ui);
        TMicroEditorModel editor(code, ui);
        TMSimulator sim(program, code);
        TMicroProject project(sim, editor);
        project.NewProject();
        if (kind % 7 == 4)
            code.LoadFromFile(file);
        else
            project.Open(file);
        sim.Run(20);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::string file = (std::filesystem::temp_directory_path() /
                                     ("dravik-fuzz-readers-" + std::to_string(std::random_device{}())))
                                        .string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    try {
        Read(data[0], file);
    } catch (const EDravikError&) {
        // Reported to the user; nothing to check here.
    }
    return 0;
}
