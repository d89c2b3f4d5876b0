#pragma once
// The configuration: the instruction set shared by both architectures (opcode and register counts, the
// instruction table with the assembly syntax of every opcode) and the options of the general datapath,
// the microprogrammed and the pipelined architecture, with the configuration file (".dcf").
//
// Settings are named after their configuration-file keys. Every setter normalises or clamps its value
// and sets the modified flag only when the stored value really changes. The views computed from the
// configuration (field extraction in TUnravel, the name width of TEncoding) follow it only on Apply.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ChangeNotice.h"

namespace dravik {

class TEncoding;
class TFileIO;
class TUnravel;

// Instruction types: the formats of an opcode's instruction word.
enum TInstructionType : int { RType = 0, IType = 1, JType = 2 };

// One row of the instruction table.
struct TInstruction {
    std::string Name;           // the mnemonic; empty when no instruction uses the opcode
    int Type = RType;           // 0 R, 1 I, 2 J
    std::string Representation; // the operand syntax with its formals
};

// The leading run of 0-9, A-Z, a-z of text after leading blanks: the form of every opcode and
// extra register name ("add.w" gives "add").
std::string LeadingName(const std::string& text);
// Names typed by the user are compared without regard to letter case.
bool SameName(const std::string& a, const std::string& b);
// The name in upper case: two names are the same name exactly when their keys are equal.
std::string NameKey(std::string name);

// The warning shown when a configuration file did not read cleanly.
inline constexpr const char* ConfigurationCorruptText = "File Format Corrupt; configuration may be incorrect";

class TConfiguration {
public:
    static constexpr int MaxOpcodes = 256;
    static constexpr int MaxFormals = 6;
    static constexpr int MaxExtraRegisters = 10;
    static constexpr std::size_t MaxRepresentationLength = 1000;
    static constexpr int MinMicroCodeSize = 2, MaxMicroCodeSize = 1024;
    static constexpr int MinConstantSize = 0, MaxConstantSize = 32;
    static constexpr int MinJumpTables = 1, MaxJumpTables = 4;
    static constexpr const char* DefaultFileName = "Untitled.dcf";

    TConfiguration() = default; // the defaults

    // Every setting and every instruction-table row to its default, extra registers emptied, file name
    // "Untitled.dcf", modified flag cleared. The owner applies afterwards.
    void SetDefaults();
    // Reads a configuration file through io; returns the corrupt flag. Everything that was read stands,
    // a fault never stops the reading. The name becomes the file name and the modified flag is cleared.
    // Does not apply. An unreadable file raises EInOutError and leaves the configuration unchanged.
    bool LoadFromFile(TFileIO& io, const std::string& fileName);
    // Writes the configuration file; the name becomes the file name and the modified flag is cleared.
    // A failed write raises EInOutError and leaves both unchanged.
    void SaveToFile(TFileIO& io, const std::string& fileName);
    // Makes the edited configuration the one in force: compacts the extra register names, recomputes
    // field extraction and the opcode name width.
    void Apply(TEncoding& encoding, TUnravel& unravel);

    const std::string& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    void MarkModified() { modified_ = true; } // a key typed in one of the window's grids

    // General Options.
    bool AluDivAndMult() const { return aluDivAndMult_; }
    bool CompleteComparatorSet() const { return completeComparatorSet_; }
    bool CompleteSignExtend() const { return completeSignExtend_; }
    bool CompleteMemoryOperations() const { return completeMemoryOperations_; }
    std::int32_t DataMemorySize() const { return dataMemorySize_; }
    std::int32_t CodeMemorySize() const { return codeMemorySize_; }
    void SetAluDivAndMult(bool value);
    void SetCompleteComparatorSet(bool value);
    void SetCompleteSignExtend(bool value);
    void SetCompleteMemoryOperations(bool value);
    void SetDataMemorySize(std::int32_t value); // any value: turned into a power of two, 64 to 32768
    void SetCodeMemorySize(std::int32_t value);

    // Instruction Encoding. Changing a count lowers RRFormalA and RRFormalB to the new number of formals
    // and removes RAF, RBF and WF members above it. Rows beyond a lowered opcode count keep their
    // contents but are out of use (not saved, not seen by TEncoding) until the count is raised again.
    std::int32_t NumberOfOpcodes() const { return numberOfOpcodes_; }
    std::int32_t NumberOfRegisters() const { return numberOfRegisters_; }
    void SetNumberOfOpcodes(std::int32_t value);   // power of two, 16 to 256
    void SetNumberOfRegisters(std::int32_t value); // power of two, 4 to 256

    // Derived values.
    int OpcodeWidth() const;
    int RegisterWidth() const;
    int OperandWidth() const; // W
    int NumberOfFormals() const;
    int Immediate1Width() const;
    int Immediate2Width() const;

    // The instruction table, rows 0 to NumberOfOpcodes - 1; an opcode outside gives an empty R row and
    // is ignored by the setters.
    const TInstruction& Instruction(int opcode) const;
    // The type of Instruction(opcode), inline: the sign extender asks it for every instruction word.
    int OpcodeType(int opcode) const {
        return opcode >= 0 && opcode < numberOfOpcodes_ ? table_[static_cast<std::size_t>(opcode)].Type
                                                        : RType;
    }
    // Given whenever the number of opcodes or the type of an opcode may have changed, by a setter, a
    // file read or an assignment.
    const TChangeNotice& FormatsChanged() const { return formatsChanged_; }
    void SetOpcodeName(int opcode, const std::string& name);           // cut to LeadingName
    void SetOpcodeType(int opcode, int type);                          // 0 to 2, others ignored
    void SetOpcodeRepresentation(int opcode, const std::string& text); // at most 1000 characters kept

    // Microprogrammed Architecture.
    std::int32_t MicroCodeSize() const { return microCodeSize_; }
    std::int32_t ConstantSize() const { return constantSize_; }
    std::int32_t NumberOfJumpTables() const { return numberOfJumpTables_; }
    std::int32_t RRFormalA() const { return rrFormalA_; }
    std::int32_t RRFormalB() const { return rrFormalB_; }
    // Set membership of formal k; false outside 1 to 6.
    bool RAF(int k) const { return Member(raf_, k); }
    bool RBF(int k) const { return Member(rbf_, k); }
    bool WF(int k) const { return Member(wf_, k); }
    bool RAA() const { return raa_; }
    bool RBA() const { return rba_; }
    bool WA() const { return wa_; }
    void SetMicroCodeSize(std::int32_t value);      // clamped to 2 to 1024
    void SetConstantSize(std::int32_t value);       // clamped to 0 to 32
    void SetNumberOfJumpTables(std::int32_t value); // clamped to 1 to 4
    void SetRRFormalA(std::int32_t value);          // clamped to 1 to the number of formals
    void SetRRFormalB(std::int32_t value);
    // Adding a formal outside 1 to the number of formals is ignored.
    void SetRAF(int k, bool member);
    void SetRBF(int k, bool member);
    void SetWF(int k, bool member);
    void SetRAA(bool value);
    void SetRBA(bool value);
    void SetWA(bool value);

    // Extra registers: ten entries; Apply moves the non-empty ones up, so after Apply entries 0 to
    // NumberOfExtraRegisters() - 1 are the names.
    int NumberOfExtraRegisters() const;
    const std::string& ExtraRegister(int index) const;         // empty outside 0 to 9
    void SetExtraRegister(int index, const std::string& name); // cut to LeadingName

    // Pipelined Architecture.
    bool BlindRegisterFileReading() const { return blindRegisterFileReading_; }
    bool OnlyStallWhenNecessary() const { return onlyStallWhenNecessary_; }
    void SetBlindRegisterFileReading(bool value);
    void SetOnlyStallWhenNecessary(bool value);

private:
    using TFormalSet = std::uint8_t; // bit k for formal k

    static bool Member(TFormalSet set, int k) { return k >= 1 && k <= MaxFormals && ((set >> k) & 1u) != 0; }
    void SetMember(TFormalSet& set, int k, bool member);
    void SetFlag(bool& flag, bool value);
    void SetInt(std::int32_t& setting, std::int32_t value);
    // RRFormalA/B lowered and set members removed down to the number of formals.
    void LimitFormals();

    // The reading steps of LoadFromFile, on a configuration that holds the defaults.
    void ReadFrom(TFileIO& io, bool& corrupt);
    void ReadInstructions(TFileIO& io, bool& corrupt);
    void ReadFormalSet(TFileIO& io, const char* key, TFormalSet& set, bool& corrupt) const;
    void ReadExtraRegisters(TFileIO& io, bool& corrupt);

    std::string fileName_ = DefaultFileName;
    bool modified_ = false;

    bool aluDivAndMult_ = false;
    bool completeComparatorSet_ = true;
    bool completeSignExtend_ = true;
    bool completeMemoryOperations_ = true;
    std::int32_t dataMemorySize_ = 1024;
    std::int32_t codeMemorySize_ = 512;

    std::int32_t numberOfOpcodes_ = 64;
    std::int32_t numberOfRegisters_ = 32;
    std::array<TInstruction, MaxOpcodes> table_;

    std::int32_t microCodeSize_ = 256;
    std::int32_t constantSize_ = 12;
    std::int32_t numberOfJumpTables_ = 3;
    std::int32_t rrFormalA_ = 1;
    std::int32_t rrFormalB_ = 2;
    TFormalSet raf_ = 0;
    TFormalSet rbf_ = 0;
    TFormalSet wf_ = (1u << 1) | (1u << 3); // {1, 3}
    bool raa_ = false;
    bool rba_ = false;
    bool wa_ = false;

    std::array<std::string, MaxExtraRegisters> extraRegisters_;

    bool blindRegisterFileReading_ = true;
    bool onlyStallWhenNecessary_ = true;

    // Last, so that an assignment tells the listeners once everything is copied.
    TChangeNotice formatsChanged_;
};

} // namespace dravik
