/*
 * Checks that TableWidth keeps giving the same answer as ImmediateWidth when the instruction set
 * changes under a live format. A format is built on an encoding and an unravel, and the changes
 * are made to those objects or to the configuration behind them, never to the format itself. The
 * first test runs a list of such changes, each on a fresh instruction set. The second covers
 * lifetimes: a format destroyed early, and a copied configuration.
 */
#include "isa/InstructionFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/FileIO.h"
#include "common/TempDir.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"

namespace dravik {
namespace {

// Opcodes 3 and 40 of the I format, 64 opcodes, 32 registers, applied.
struct TInstructionSet {
    // The body runs once all three members are built, so Apply can bring both the encoding and the
    // field widths in line with the two types just set.
    TInstructionSet() {
        configuration.SetOpcodeType(3, IType);
        configuration.SetOpcodeType(40, IType);
        configuration.Apply(encoding, unravel);
    }
    TConfiguration configuration;
    TEncoding encoding{configuration};
    TUnravel unravel;
};

// Words whose top 8 bits run through 0 to 255: every opcode for every opcode width.
std::vector<std::int32_t> Words() {
    std::vector<std::int32_t> words;
    // The counter is unsigned so that values from 128 up can be shifted into bit 31 before the
    // cast to a signed word.
    for (std::uint32_t top = 0; top < 256; ++top)
        words.push_back(static_cast<std::int32_t>(top << 24 | 0x5A5u));
    return words;
}

std::vector<int> TableWidths(const TInstructionFormat& format) {
    std::vector<int> widths;
    for (std::int32_t word : Words())
        widths.push_back(format.TableWidth(word));
    return widths;
}

TEST(InstructionFormatTest, TableAnswersAsTheFormatsAfterEveryChangeOfTheInstructionSet) {
    test::TTempDir dir;
    using TChange = std::function<void(TInstructionSet&)>;
    // Each entry names a change and performs it. In the unapplied one the field widths still cut
    // out 6 opcode bits, but opcode 40 is now beyond the count of 32 and reads as RType, so its
    // width goes from 16 to 26.
    const std::pair<const char*, TChange> changes[] = {
        {"an opcode's type", [](TInstructionSet& s) { s.configuration.SetOpcodeType(5, IType); }},
        {"the number of opcodes, not applied",
         [](TInstructionSet& s) { s.configuration.SetNumberOfOpcodes(32); }},
        {"the number of opcodes, applied",
         [](TInstructionSet& s) {
             s.configuration.SetNumberOfOpcodes(256);
             s.configuration.Apply(s.encoding, s.unravel);
         }},
        {"the field widths alone",
         [](TInstructionSet& s) {
             TConfiguration other;
             other.SetNumberOfRegisters(8);
             s.unravel.Update(other);
         }},
        {"field widths assigned",
         [](TInstructionSet& s) {
             TConfiguration other;
             other.SetNumberOfOpcodes(16);
             TUnravel widths;
             widths.Update(other);
             // Plain assignment has to reach the format as well, not just a call to Update.
             s.unravel = widths;
         }},
        {"the defaults", [](TInstructionSet& s) { s.configuration.SetDefaults(); }},
        {"a configuration assigned",
         [](TInstructionSet& s) {
             TConfiguration other;
             other.SetOpcodeType(40, JType);
             other.SetOpcodeType(41, IType);
             s.configuration = other;
         }},
        {"a configuration file read",
         [&](TInstructionSet& s) {
             TConfiguration other;
             other.SetOpcodeType(7, IType);
             TFileIO io;
             other.SaveToFile(io, dir.File("other.dcf"));
             s.configuration.LoadFromFile(io, dir.File("other.dcf"));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TInstructionSet set;
        // Built before the change, and queried once before it too, so the later answers show
        // whether the table followed.
        const TIsaInstructionFormat format(set.encoding, set.unravel);
        const std::vector<int> before = TableWidths(format);
        change(set);
        const std::vector<int> after = TableWidths(format);
        // Without this check, a change that altered no width would pass the comparison below and
        // prove nothing.
        EXPECT_NE(after, before); // the change reaches some word
        std::vector<int> expected;
        for (std::int32_t word : Words())
            expected.push_back(format.ImmediateWidth(word));
        EXPECT_EQ(after, expected);
    }
}

TEST(InstructionFormatTest, FormatsGoneNoLongerListen) {
    TInstructionSet set;
    // Held by pointer so that it can be destroyed while the instruction set and the second format
    // live on.
    auto first = std::make_unique<TIsaInstructionFormat>(set.encoding, set.unravel);
    const TIsaInstructionFormat second(set.encoding, set.unravel);
    // Shifting by 26 puts opcode 40 into the top six bits, with all other fields zero.
    EXPECT_EQ(first->TableWidth(40 << 26), 16);
    first.reset();
    // This change comes after the first format is gone: it must not touch that object, yet must
    // still reach the second, whose width goes from 16 to 26.
    set.configuration.SetOpcodeType(40, RType);
    set.configuration.Apply(set.encoding, set.unravel);
    EXPECT_EQ(second.TableWidth(40 << 26), 26);
    // A copy of the configuration changes on its own.
    TConfiguration copy = set.configuration;
    copy.SetOpcodeType(40, IType);
    EXPECT_EQ(second.TableWidth(40 << 26), 26);
}

} // namespace
} // namespace dravik
