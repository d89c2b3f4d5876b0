/*
 * Parses the runner's JSON into a tree that tests can index by key, and supplies the texts of a
 * small machine as files for both kinds of project. TJsonReader walks the text once by recursive
 * descent and fills a TJson, which then answers lookups by key without failing on absent ones.
 * WriteSmallMachine puts the configuration, tables, program, data and two projects into one
 * folder, where the projects find the rest by plain file name. The texts depend on one another:
 * opcodes, labels and register names in one must match those in the others.
 */
#pragma once
// What the runner's tests share: a strict reader of the JSON the runner prints, and a small
// instruction set for both machines with a program for it.
#include "common/TempDir.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace dravik::test {

// ---------------------------------------------------------------------------------------------------
// A strict reader of the one JSON value the runner prints.

struct TJson {
    // Tells which of the other fields are filled. Null is the default, so a value that was never
    // read looks like a JSON null.
    enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
    double Number = 0;
    // Set for strings only, with the escapes already decoded; it stays empty for numbers,
    // booleans, null and containers.
    std::string Text;
    std::vector<TJson> Items;
    std::vector<std::string> Names; // of the members of an object, in order
    // Values[i] belongs to Names[i]; the reader appends to both together, so they keep the same
    // length.
    std::vector<TJson> Values;

    // Gives the first member with this name, or an empty Null value if there is none. So
    // json["stats"]["cpi"] can be written without testing each step, but a result of Kind Null
    // does not tell an absent key from a JSON null.
    const TJson& operator[](const std::string& key) const {
        // Static because a reference to it is returned, which has to stay valid after the call.
        static const TJson missing;
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (Names[i] == key) return Values[i];
        return missing;
    }
    const std::vector<std::string>& Keys() const { return Names; }
    // The texts of an array's items or of an object's member values.
    std::vector<std::string> Strings() const {
        std::vector<std::string> texts;
        // Takes only Text, so members that are numbers, booleans or containers come out as empty
        // strings. A value that is not a container gives an empty list.
        for (const TJson& item : Kind == TKind::Object ? Values : Items)
            texts.push_back(item.Text);
        return texts;
    }
};

// Reads by recursive descent with at_ as the only cursor. Each step returns false at the first
// fault and leaves the target partly filled, so the value must not be used after a failure. A
// reader serves for one ReadAll, as the cursor is not set back.
class TJsonReader {
public:
    // Keeps a reference and no copy: the text has to outlive the reader. Passing a temporary works
    // when the reader is built and used within one full expression.
    explicit TJsonReader(const std::string& text) : s_(text) {}

    // The whole text is one value followed by a line end, or nothing is returned.
    bool ReadAll(TJson& value) {
        if (!Value(value)) return false;
        // Exactly one line end may be left: "{}\n" is accepted, while "{}", "{} \n" and "{}\n\n"
        // are not.
        return s_.substr(at_) == "\n";
    }

private:
    void Blanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    // Moves the cursor only on a full match, so callers can try one word after another from the
    // same place. Near the end of the text the shorter remainder compares unequal.
    bool Literal(const std::string& word) {
        if (s_.compare(at_, word.size(), word) != 0) return false;
        at_ += word.size();
        return true;
    }
    // Appends the decoded text to out, which therefore has to be empty on entry.
    bool String(std::string& out) {
        if (!Literal("\"")) return false;
        while (at_ < s_.size() && s_[at_] != '"') {
            // Converted to unsigned so that bytes from 0x80 up compare as large numbers and not as
            // negative ones where char is signed.
            const auto c = static_cast<unsigned char>(s_[at_++]);
            if (c < 0x20 || c >= 0x80) return false; // raw control characters and 8-bit bytes are not allowed
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            // Two parallel lists: the letter after the backslash is looked up in the first and
            // replaced by the character at the same index of the second. For "\n" the letter n is
            // at index 5, where the line feed stands.
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const auto k = simple.find(e); k != std::string::npos) {
                out += meaning[k];
            } else if (e == 'u' && at_ + 4 <= s_.size()) {
                const unsigned long code = std::strtoul(s_.substr(at_, 4).c_str(), nullptr, 16);
                if (code > 0xFF) return false; // the runner's texts are 8-bit
                out += static_cast<char>(code);
                at_ += 4;
            } else {
                return false;
            }
        }
        // The loop also ends when the text runs out; asking for the quote here turns an
        // unterminated string into a failure.
        return Literal("\"");
    }
    // Picks the kind of value from its first character after blanks and calls itself for members
    // and items. It expects a fresh TJson, since it appends to the lists and relies on the default
    // Kind for null.
    bool Value(TJson& v) {
        Blanks();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') {
            v.Kind = TJson::TKind::Object;
            ++at_;
            Blanks();
            // The empty object is handled first, because the loop below demands a member on each
            // pass. That also refuses a trailing comma: after "," a quote has to follow.
            if (Literal("}")) return true;
            do {
                Blanks();
                std::string key;
                TJson member;
                if (!String(key)) return false;
                Blanks();
                if (!Literal(":") || !Value(member)) return false;
                // Stored only once the member is read whole, and duplicates are kept in order, so
                // a comparison of Keys would show them.
                v.Names.push_back(key);
                v.Values.push_back(member);
                Blanks();
            } while (Literal(","));
            return Literal("}");
        }
        if (c == '[') {
            v.Kind = TJson::TKind::Array;
            ++at_;
            Blanks();
            // As for objects: "[]" is taken here, and "[1,]" fails because a value has to follow
            // the comma.
            if (Literal("]")) return true;
            do {
                TJson item;
                if (!Value(item)) return false;
                v.Items.push_back(item);
                Blanks();
            } while (Literal(","));
            return Literal("]");
        }
        if (c == '"') {
            v.Kind = TJson::TKind::String;
            return String(v.Text);
        }
        if (Literal("null")) return true;
        // Only the kind is recorded, not which of the two words was read.
        if (Literal("true") || Literal("false")) {
            v.Kind = TJson::TKind::Bool;
            return true;
        }
        const std::size_t begin = at_;
        // Gathers characters that may occur in a number without checking their order; strtod
        // judges them below. For "1-2" all three are gathered, strtod stops after the "1", and the
        // comparison of end refuses the text.
        while (at_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '-' ||
                                   s_[at_] == '+' || s_[at_] == '.' || s_[at_] == 'e' || s_[at_] == 'E'))
            ++at_;
        // Nothing gathered means the character starts no kind of value. Without this test strtod
        // would be given an empty text.
        if (at_ == begin) return false;
        char* end = nullptr;
        const std::string number = s_.substr(begin, at_ - begin);
        v.Kind = TJson::TKind::Number;
        v.Number = std::strtod(number.c_str(), &end);
        return end == number.c_str() + number.size();
    }

    const std::string& s_;
    // Never goes beyond the length of the text, which substr and compare need in order not to
    // throw.
    std::size_t at_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// A small instruction set for both machines, and a program for it.

const char* const Configuration =
    "[General Options]\r\nAluDivAndMult=no\r\nCompleteComparatorSet=yes\r\nCompleteSignExtend=yes\r\n"
    "CompleteMemoryOperations=yes\r\nDataMemorySize=1024\r\nCodeMemorySize=512\r\n\r\n"
    "[Instruction Encoding]\r\nNumberOfOpcodes=16\r\nNumberOfRegisters=8\r\n\r\n"
    "[Instructions]\r\n;Opcode  |Type|Mnemonic Representation\r\n"
    "nop      | R  |\r\naddi     | I  |r2,r1,i\r\nlw       | I  |r2,i(r1)\r\nsw       | I  |i(r1),r2\r\n"
    "j        | J  |j\r\n\r\n"
    "[Microprogrammed Architecture]\r\nMicroCodeSize=64\r\nConstantSize=12\r\nNumberOfJumpTables=1\r\n"
    "RRFormalA=1\r\nRRFormalB=2\r\nRAF=[]\r\nRBF=[]\r\nWF=[2]\r\nRAA=no\r\nRBA=no\r\nWA=no\r\n\r\n"
    "[Extra Registers]\r\nTMP\r\n\r\n"
    "[Pipelined Architecture]\r\nBlindRegisterFileReading=yes\r\nOnlyStallWhenNecessary=yes\r\n";

// One row for each of the five opcodes in Configuration. Only lw and sw fill the Mem column and
// only j fills Comp. An instruction added to Configuration needs a row here as well to work on the
// pipelined machine.
const char* const Functionality =
    "[Pipeline Functionality]\r\n"
    ";Opcode|A Formal|B Formal|C Formal|IR ext  |S1      |S2      |ALU     |Comp    |Mem\r\n"
    "nop    |1       |2       |        |        |        |        |        |        |        \r\n"
    "addi   |1       |2       |2       |A       |IR      |Word    |ADD     |        |        \r\n"
    "lw     |1       |2       |2       |A       |IR      |Word    |ADD     |        |RW      \r\n"
    "sw     |1       |2       |        |A       |IR      |Word    |ADD     |        |WW      \r\n"
    "j      |1       |2       |        |PC1     |IR      |Word    |ADD     |True    |        \r\n\r\n";

inline std::string Microcode(const std::string& jumpTarget = "jump") {
    return "[Microcode]\r\n"
           ";uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest "
           "|Regs\r\n"
           "0000 |fetch |      |      |      |      |      |      |Mbusy |fetch |RW    |PC    |IR    |\r\n"
           "0001 |      |ADD   |PC    |Const |PC    |      |4     |Jump1 |      |      |      |      |RR\r\n"
           "0002 |addi  |ADD   |A     |IR    |C     |Word  |      |      |      |      |      |      |\r\n"
           "0003 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2\r\n"
           "0004 |lw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |\r\n"
           "0005 |lwait |      |      |      |      |      |      |Mbusy |lwait |RW    |MAR   |MDR   |\r\n"
           "0006 |      |S1    |MDR   |      |C     |      |      |      |      |      |      |      |\r\n"
           "0007 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2\r\n"
           "0008 |sw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |\r\n"
           "0009 |      |S2    |      |B     |MDR   |      |      |      |      |      |      |      |\r\n"
           "000A |swait |      |      |      |      |      |      |Mbusy |swait |WW    |MAR   |      |\r\n"
           "000B |      |      |      |      |      |      |      |True  |fetch |      |      |      |\r\n"
           "000C |jump  |ADD   |PC    |IR    |PC    |Word  |      |True  |fetch |      |      |      "
           "|\r\n\r\n"
           "[Jump Tables]\r\n;Opcode  |Jump Table 1\r\n"
           "nop      |fetch\r\naddi     |addi\r\nlw       |lw\r\nsw       |sw\r\nj        |" +
           jumpTarget + "\r\n\r\n";
}

// R1 = 5, R2 = 12, the word 12 stored at 0x200 and loaded into R3, R4 = 13, then a self-loop at 0x14.
const char* const Program = "[Code Memory Content]\r\n"
                            "start | addi r1,r0,5\r\n"
                            "      | addi r2,r1,7\r\n"
                            "      | sw   0x200(r0),r2\r\n"
                            "      | lw   r3,0x200(r0)\r\n"
                            "      | addi r4,r3,1\r\n"
                            "halt  | j    halt\r\n";
// The jump at halt is the sixth instruction, so its address is 5 * 4 = 20 = 0x14. It moves when an
// instruction is put before it in Program.
constexpr std::uint32_t HaltAddress = 0x14;

// The word at 0x204 lies just after the one the program writes at 0x200, so a memory dump shows
// side by side what was loaded and what was stored.
const char* const Data =
    "[Data Memory]\r\nSize=2\r\nBase=0\r\n\r\n[Data Memory Content]\r\n204:  0000ABCD\r\n";

// Only the code file can be chosen; the functionality and data keep the names WriteSmallMachine
// gives them. In the file forwarding is "yes" or "no", while the command line takes "on" or "off".
inline std::string PipeProject(const std::string& code, bool forwarding, int delaySlots, int accessTime) {
    return "[Pipelined Architecture Project]\r\nPipelineFunctionality=t.pfu\r\nInstructionMemory=" + code +
           "\r\nDataMemory=t.dat\r\nMemoryAccessTime=" + std::to_string(accessTime) +
           "\r\nForwarding=" + (forwarding ? "yes" : "no") + "\r\nDelaySlot=" + std::to_string(delaySlots) +
           "\r\n";
}

// Has no forwarding or delay slot keys, as this machine has no pipeline.
inline std::string MicroProject(const std::string& microcode, int accessTime) {
    return "[Microprogrammed Architecture Project]\r\nMicrocode=" + microcode +
           "\r\nInstructionMemory=t.cod\r\nDataMemory=t.dat\r\nMemoryAccessTime=" +
           std::to_string(accessTime) + "\r\n";
}

// The small machine written into the folder: the configuration "t.dcf", whose full name is returned,
// its functionality, microcode, program and data "t.pfu", "t.mco", "t.cod" and "t.dat", and the
// projects "p.ppr" (forwarding, no delay slot, access time 1) and "m.mpr" (access time 2) on them.
inline std::string WriteSmallMachine(const TTempDir& folder) {
    const std::string configuration = folder.Write("t.dcf", Configuration);
    folder.Write("t.pfu", Functionality);
    folder.Write("t.mco", Microcode());
    folder.Write("t.cod", Program);
    folder.Write("t.dat", Data);
    folder.Write("p.ppr", PipeProject("t.cod", true, 0, 1));
    folder.Write("m.mpr", MicroProject("t.mco", 2));
    return configuration;
}

// Compared as whole lists with the keys of the JSON, so the order counts as well as the names.
inline const std::vector<std::string> PipelinedRegisters = {
    "PC", "PC1", "COND", "A", "B", "RES1", "RES2", "SMDR", "MAR", "LMDR", "IR", "IR1", "IR2", "IR3"};
// TMP comes from the Extra Registers section of Configuration, so the two have to be changed
// together.
inline const std::vector<std::string> MicroprogrammedRegisters = {"uAR", "A",   "B",  "C",  "PC",
                                                                  "MAR", "MDR", "IR", "TMP"};

} // namespace dravik::test
