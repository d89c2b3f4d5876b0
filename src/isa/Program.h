#pragma once
// The program-wide objects, one of each for the whole run, owned by the one application object of the
// desktop program or of the command-line tool. Members are created in this order: the configuration,
// the instruction table view, the field extractor, the label table, the rewind history, the file reader
// and writer, the pseudo-random generator and the assembler.
#include <functional>
#include <string>

#include "common/FileIO.h"
#include "common/RandomWord.h"
#include "common/UserInterface.h"
#include "engine/TrackBuffer.h"
#include "isa/Assembler.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Labels.h"
#include "isa/Unravel.h"

namespace dravik {

class TProgram {
public:
    // The configuration holds its defaults and is applied.
    explicit TProgram(TUserInterface& userInterface);
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Makes the configuration the one in force (field widths, opcode name width).
    void Apply() { configuration_.Apply(encoding_, unravel_); }

    // The defaults, then the file loaded and applied. A corrupt file is reported with the warning
    // "File Format Corrupt; configuration may be incorrect" and true is returned; what was read stands.
    // A file that cannot be read raises EInOutError with the defaults in force.
    bool LoadConfiguration(const std::string& fileName);
    // The same without the warning: true when the file was corrupt.
    bool ReadConfiguration(const std::string& fileName);
    // The start-up rule: the defaults, then the default configuration file of the folder (see
    // FindStartupConfiguration), when there is one, loaded and applied. Returns true when that file was
    // corrupt, so that the caller opens the configuration window. A file that cannot be read is
    // reported in an "Error" box and the defaults stay in force.
    // When the file was corrupt, beforeWarning runs after it was read and applied and before the
    // warning is shown (start-up shows the configuration window first).
    bool LoadStartupConfiguration(const std::string& folder, const std::function<void()>& beforeWarning = {});
    // "Dravik.dcf" in the folder (letter case aside) if there is one, else the first "*.dcf" file in
    // name order, else empty. Only regular files count; a folder that cannot be listed has none; an
    // empty folder name is the current folder.
    static std::string FindStartupConfiguration(const std::string& folder);

    TConfiguration& Configuration() { return configuration_; }
    TEncoding& Encoding() { return encoding_; }
    TUnravel& Unravel() { return unravel_; }
    TLabels& Labels() { return labels_; }
    TTrackBuffer& TrackBuffer() { return trackBuffer_; }
    TFileIO& FileIO() { return fileIO_; }
    TRandomWord& RandomWord() { return randomWord_; }
    TAssembler& Assembler() { return assembler_; }
    TUserInterface& UserInterface() { return userInterface_; }

private:
    void WarnCorruptConfiguration();
    TUserInterface& userInterface_;
    TConfiguration configuration_;
    TEncoding encoding_{configuration_};
    TUnravel unravel_;
    TLabels labels_;
    TTrackBuffer trackBuffer_;
    TFileIO fileIO_;
    TRandomWord randomWord_;
    TAssembler assembler_{configuration_, encoding_, unravel_, labels_};
};

} // namespace dravik
