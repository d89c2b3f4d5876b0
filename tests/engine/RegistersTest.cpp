/*
 * Checks the clocked registers of the engine, namely a plain register, an instruction register and
 * a register file, with their extra read ports and display boxes. Evaluate samples the inputs and
 * refreshes the box, then Propagate loads the sampled values and leaves undo records in the
 * history. Most tests drive a single source through these two steps by hand, so Evaluate has to
 * precede each Edge that should load something new. The last test connects several registers in a
 * simulator to check rewinding across cycles.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/Errors.h"
#include "common/RandomWord.h"
#include "engine/Components.h"
#include "engine/EngineTestSupport.h"
#include "engine/IsaHooks.h"
#include "engine/Registers.h"
#include "engine/Simulator.h"
#include "engine/TrackBuffer.h"
#include "engine/View.h"

using namespace dravik;

namespace {

using test::ErrorOf;
using test::TProbe;

// Records every request of a register box or register file box.
struct TFakeView final : TView {
    // Tests that use the default width get five entries per line for a file of 32 registers.
    int Width = 80;
    std::vector<std::string> Texts;
    std::vector<bool> Loading;
    std::vector<std::vector<std::string>> WholeRefreshes;
    std::vector<std::pair<int, std::string>> LineRefreshes;
    // Adds up the four kinds of update, so zero means that the box was not touched at all. Width
    // queries are not counted.
    int Calls() const {
        return static_cast<int>(Texts.size() + Loading.size() + WholeRefreshes.size() + LineRefreshes.size());
    }
    void SetText(const std::string& text) override { Texts.push_back(text); }
    void SetLoading(bool loading) override { Loading.push_back(loading); }
    int WidthInCharacters() const override { return Width; }
    void SetLines(const std::vector<std::string>& lines) override { WholeRefreshes.push_back(lines); }
    void ReplaceLine(int index, const std::string& line) override { LineRefreshes.emplace_back(index, line); }
};

// The text contains both arguments in decimal, so a test can tell which word and which address
// were passed: 0x1234 at 12 becomes "4660@12".
struct TFakeDisassembler final : TDisassembler {
    std::string DisassembleWord(std::int32_t word, std::int32_t address) const override {
        return std::to_string(word) + "@" + std::to_string(address);
    }
};

// The context is built on the history, so the history is declared first. Enable starts at 1, which
// makes registers load unless a test sets it to 0.
struct Registers : ::testing::Test {
    TTrackBuffer history;
    TSimContext ctx{history};
    TFakeView view;
    TConstant enable{ctx, nullptr, "Enable", 1};
    TProbe data{ctx};
    TRandomWord random;

    // One clock edge of a single sequential source, as the kernel opens it.
    void Edge(TSeqSource& s) {
        // The new history cycle must be opened before Propagate, so that the records made there
        // belong to this edge and UndoCycle takes back exactly that edge.
        ++ctx.Cycle;
        history.NewCycle();
        s.Propagate();
    }
    // The newest slot is the one opened by the last Edge, provided that nothing has been undone
    // since.
    std::size_t RecordsOfThisCycle() const { return history.HeadSlot().Size(); }
};

// --- TReg ---

TEST_F(Registers, RegisterHoldsWithoutRecordButStillReadsData) {
    // A disabled register keeps its value and adds nothing to the history.
    TReg r(ctx, &view, "A");
    r.Connect({&enable, &data});
    data.Current = 7;
    r.Evaluate();
    Edge(r);
    EXPECT_EQ(r.Value(), 7);
    EXPECT_EQ(RecordsOfThisCycle(), 1u);

    enable.SetValue(0);
    data.Current = 9;
    data.Reads = 0;
    r.Evaluate();
    // The data input is evaluated once even though the register is going to hold. The instruction
    // register differs here and leaves its inputs unread.
    EXPECT_EQ(data.Reads, 1);
    Edge(r);
    EXPECT_EQ(r.Value(), 7);
    EXPECT_EQ(RecordsOfThisCycle(), 0u);
    EXPECT_EQ(view.Loading, (std::vector<bool>{true, false}));
    // The box shows the current value at evaluation, not the one about to be loaded.
    EXPECT_EQ(view.Texts, (std::vector<std::string>{"00000000", "00000007"}));
}

// The second edge loads 5 over 5 and leaves its history slot empty. Undoing the third edge
// therefore returns to 5, and Reset then clears the register.
TEST_F(Registers, LoadingTheSameValueAddsNoRecordAndUndoRestores) {
    TReg r(ctx, nullptr, "A");
    r.Connect({&enable, &data});
    data.Current = 5;
    r.Evaluate();
    Edge(r);
    r.Evaluate();
    Edge(r);
    EXPECT_EQ(RecordsOfThisCycle(), 0u);
    data.Current = 6;
    r.Evaluate();
    Edge(r);
    EXPECT_EQ(r.Value(), 6);
    history.UndoCycle();
    EXPECT_EQ(r.Value(), 5);
    r.Reset();
    EXPECT_EQ(r.Value(), 0);
}

// The digit count is a minimum that pads with zeros and never truncates: 0x1F with one digit stays
// "1F", and -1 with four digits still shows all eight.
TEST_F(Registers, RegisterValueTextHasAtLeastItsDigits) {
    struct TCase {
        int Digits;
        TValue Value;
        const char* Text;
    };
    const TCase cases[] = {{1, 0x1F, "1F"}, {8, 5, "00000005"}, {1, 0, "0"}, {4, -1, "FFFFFFFF"}};
    TReg r(ctx, nullptr, "R");
    r.Connect({&enable, &data});
    for (const auto& c : cases) {
        r.SetDigits(c.Digits);
        data.Current = c.Value;
        r.Evaluate();
        Edge(r);
        EXPECT_EQ(r.ValueText(), c.Text);
    }
}

// All four sources share one view, so the counts below are totals. With the display off neither
// Evaluate nor an explicit ShowValue may reach the box.
TEST_F(Registers, ViewsAreUpdatedOnlyWithTheDisplayOn) {
    TReg r(ctx, &view, "A");
    r.Connect({&enable, &data});
    TReg status(ctx, &view, "Status");
    status.SetDigits(0);
    status.Connect({&enable, &data});
    TRegIR ir(ctx, &view, "IR", nullptr);
    ir.Connect({&enable, &data, &data});
    TRegFile rf(ctx, &view, "Register File", 8, random);
    rf.Connect({&data, &data, &data});

    ctx.Display = false;
    for (TSeqSource* s : std::initializer_list<TSeqSource*>{&r, &status, &ir, &rf})
        s->Evaluate();
    r.ShowValue();
    EXPECT_EQ(view.Calls(), 0);

    ctx.Display = true;
    status.Evaluate();
    EXPECT_EQ(view.Loading.size(), 1u);
    EXPECT_TRUE(view.Texts.empty()) << "a register with 0 digits never writes its box text";
    r.Evaluate();
    ir.Evaluate();
    rf.Evaluate();
    EXPECT_EQ(view.Texts, (std::vector<std::string>{"00000000", "00000000"}));
    // The plain, the status and the instruction register report their loading state once each. The
    // register file does not; it contributes one refresh of its lines instead.
    EXPECT_EQ(view.Loading.size(), 3u);
    EXPECT_EQ(view.LineRefreshes.size() + view.WholeRefreshes.size(), 1u);
}

// --- TRegIR, TRegIRPC ---

TEST_F(Registers, InstructionRegisterTakesANewAddressForTheSameWord) {
    TFakeDisassembler dis;
    TConstant address(ctx, nullptr, "Address", 8);
    TRegIR ir(ctx, &view, "IR", &dis);
    ir.Connect({&enable, &data, &address});
    TRegIRPC pc(ctx, nullptr, "IR address");
    pc.Connect({&ir});

    data.Current = 0x1234;
    ir.Evaluate();
    Edge(ir);
    // The word stays the same and only the address moves from 8 to 12. Comparing words alone would
    // miss this load and leave the disassembly at the old address.
    address.SetValue(12);
    ir.Evaluate();
    Edge(ir);
    EXPECT_EQ(ir.Value(), 0x1234);
    EXPECT_EQ(pc.Value(), 12);
    EXPECT_EQ(ir.ValueText(), "4660@12");
    // Word and address share a single record, so one undo brings both back together.
    ASSERT_EQ(RecordsOfThisCycle(), 1u);
    history.UndoCycle();
    EXPECT_EQ(pc.Value(), 8);
    EXPECT_EQ(ir.Word(), 0x1234);
    history.UndoCycle();
    EXPECT_EQ(ir.Word(), 0);
    EXPECT_EQ(ir.Address(), 0);

    // Holding reads neither the word nor the address.
    enable.SetValue(0);
    data.Reads = 0;
    ir.Evaluate();
    EXPECT_EQ(data.Reads, 0);
    EXPECT_EQ(view.Loading.back(), false);
    EXPECT_EQ(view.Texts.back(), "0@0");
}

// Without a disassembler the text falls back to eight hexadecimal digits, so -2 reads FFFFFFFE.
// Reset clears the address along with the word.
TEST_F(Registers, InstructionRegisterWithoutDisassemblerShowsHex) {
    TRegIR ir(ctx, nullptr, "IR", nullptr);
    ir.Connect({&enable, &data, &data});
    data.Current = -2;
    ir.Evaluate();
    Edge(ir);
    EXPECT_EQ(ir.ValueText(), "FFFFFFFE");
    ir.Reset();
    EXPECT_EQ(ir.Value(), 0);
    EXPECT_EQ(ir.Address(), 0);
}

// These read ports look inside their source, so Connect insists on the matching class: an
// instruction register for the one, a register file as second input for the other.
TEST_F(Registers, ReadPortsRequireTheirClass) {
    TReg r(ctx, nullptr, "A");
    TRegFile rf(ctx, nullptr, "Register File", 4, random);
    TRegIRPC pc(ctx, nullptr, "IR address");
    TRegFileBis port2(ctx, nullptr, "Register File (port 2)");
    EXPECT_EQ(ErrorOf([&] { pc.Connect({&r}); }), "Invalid class typecast");
    EXPECT_EQ(ErrorOf([&] { port2.Connect({&data, &r}); }), "Invalid class typecast");
    // ErrorOf gives an empty string when nothing is thrown. The index input of the second port may
    // be any data source, here a probe.
    EXPECT_EQ(ErrorOf([&] { port2.Connect({&data, &rf}); }), "");
}

// --- TRegFile ---

TEST_F(Registers, RegisterFileReadsWritesAndBounds) {
    // The second port reads the same registers as the file itself, so both must agree for every
    // index, including those out of bounds.
    TProbe readIndex(ctx), writeIndex(ctx), writeData(ctx);
    TRegFile rf(ctx, nullptr, "Register File", 32, random);
    rf.Connect({&readIndex, &writeIndex, &writeData});
    TRegFileBis port2(ctx, nullptr, "Register File (port 2)");
    port2.Connect({&readIndex, &rf});
    rf.Reset();
    EXPECT_EQ(rf.Count(), 32);

    writeIndex.Current = 31;
    writeData.Current = 77;
    rf.Evaluate();
    Edge(rf);
    // Reading outside the file gives -1 rather than an error, and register 0 reads as 0. The
    // outputs follow the changed index although no edge occurs between the iterations.
    for (TValue index : {32, -1, 0, 31}) {
        readIndex.Current = index;
        const TValue expected = index == 31 ? 77 : index == 0 ? 0 : -1;
        EXPECT_EQ(rf.Value(), expected) << index;
        EXPECT_EQ(port2.Value(), expected) << index;
        EXPECT_EQ(rf.Register(index), expected) << index;
    }

    // Register 0 and indices outside the file are never written, and their data is not read.
    for (TValue index : {0, 32, -1}) {
        writeIndex.Current = index;
        writeData.Reads = 0;
        rf.Evaluate();
        Edge(rf);
        EXPECT_EQ(writeData.Reads, 0) << index;
        EXPECT_EQ(RecordsOfThisCycle(), 0u) << index;
    }
    EXPECT_EQ(rf.Register(0), 0);
    // The sizes 3 and 257 lie just outside what the constructor accepts; a file of 4 registers is
    // built without complaint in the test above.
    EXPECT_EQ(ErrorOf([&] { TRegFile(ctx, nullptr, "", 3, random); }), "Number of registers out of range");
    EXPECT_EQ(ErrorOf([&] { TRegFile(ctx, nullptr, "", 257, random); }), "Number of registers out of range");
}

// The generator rule, spelled out independently of TRandomWord.
std::vector<TValue> ExpectedRandomWords(int n, std::uint32_t& state) {
    // Advances the state modulo 2 to the 32nd, then scales it to the range 0 to limit - 1 by
    // taking the upper half of a 64-bit product. The wide operands are needed because either
    // product can exceed 32 bits.
    auto below = [&state](std::uint64_t limit) {
        state = static_cast<std::uint32_t>(state * 134775813ull + 1u);
        return static_cast<std::uint32_t>((limit * state) >> 32);
    };
    std::vector<TValue> words;
    for (int i = 0; i < n; ++i) {
        // The draws happen in the order a, b, c and fill 12, 12 and 8 bits from the top down.
        // Starting at state 0, the first state is 1 and gives a = 0, the second is 134775814 and
        // gives b = 128, and c = 0xDC completes 0x000080DC.
        const std::uint32_t a = below(4096), b = below(4096), c = below(256);
        words.push_back(static_cast<TValue>(a * 1048576u + b * 256u + c));
    }
    return words;
}

// Register 0 stays zero and must not consume a random word. The final comparison of states would
// expose an extra or a missing draw even if the registers happened to match.
TEST_F(Registers, ResetFillsWithTheProgramsRandomSequence) {
    TRandomWord probe;
    EXPECT_EQ(probe.Word(), 0x000080DCu);
    EXPECT_EQ(probe.Word(), 0x33D45DABu);
    EXPECT_EQ(probe.Word(), 0x5192965Fu);

    TRegFile rf(ctx, nullptr, "Register File", 8, random);
    std::uint32_t state = 0;
    for (int reset = 0; reset < 2; ++reset) { // the sequence continues across resets
        rf.Reset();
        const std::vector<TValue> words = ExpectedRandomWords(7, state);
        EXPECT_EQ(rf.Register(0), 0);
        for (int i = 1; i < 8; ++i)
            EXPECT_EQ(rf.Register(i), words[static_cast<std::size_t>(i - 1)]) << reset << " R" << i;
        // The marker -1 requests a redraw of the whole box, since a reset changes more than one
        // line.
        EXPECT_EQ(rf.RefreshMarker(), -1);
    }
    EXPECT_EQ(random.State(), state);
}

// An entry consists of the register name, a colon, a blank and eight digits. Its width grows with
// the highest index, from 12 characters for R9 to 13 for R10 and 14 for R100.
TEST(RegisterFileView, EntryWidthsAndLines) {
    EXPECT_EQ(TRegFile::EntryWidth(9), 12);
    EXPECT_EQ(TRegFile::EntryWidth(10), 13);
    EXPECT_EQ(TRegFile::EntryWidth(99), 13);
    EXPECT_EQ(TRegFile::EntryWidth(100), 14);
    EXPECT_EQ(TRegFile::EntriesPerLine(32, 80), 5);
    // Two entries of 13 characters with two blanks between them fill 28 columns, yet two per line
    // are given only from width 29 on. Even at width 0 there is one entry per line.
    EXPECT_EQ(TRegFile::EntriesPerLine(32, 27), 1);
    EXPECT_EQ(TRegFile::EntriesPerLine(32, 28), 1);
    EXPECT_EQ(TRegFile::EntriesPerLine(32, 29), 2);
    EXPECT_EQ(TRegFile::EntriesPerLine(32, 0), 1);

    std::vector<TValue> regs(32, 0);
    regs[12] = 0xC;
    const auto lines = TRegFile::ViewLines(regs, 80);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], " R5: 00000000   R6: 00000000   R7: 00000000   R8: 00000000   R9: 00000000");
    EXPECT_EQ(lines[2].substr(0, 30), "R10: 00000000  R11: 00000000  ");
    EXPECT_EQ(lines[2].substr(30, 13), "R12: 0000000C");
    EXPECT_EQ(lines[6], "R30: 00000000  R31: 00000000");

    const std::vector<TValue> small{0, 1, 2, 3};
    EXPECT_EQ(TRegFile::ViewLines(small, 30),
              (std::vector<std::string>{"R0: 00000000  R1: 00000001", "R2: 00000002  R3: 00000003"}));
    const std::vector<TValue> big(256, -1);
    EXPECT_EQ(TRegFile::ViewLines(big, 14).back(), "R255: FFFFFFFF");
}

// The marker remembers which register changed since the last refresh. One known change redraws one
// line; after a reset or a write the box has not seen, the whole view is redrawn.
TEST_F(Registers, RegisterFileRefreshesOneLineOrTheWholeView) {
    TConstant readIndex(ctx, nullptr, "Read", 0), writeIndex(ctx, nullptr, "Write", 12);
    TRegFile rf(ctx, &view, "Register File", 32, random);
    rf.Connect({&readIndex, &writeIndex, &data});
    data.Current = 0xABC;
    rf.Reset();
    rf.Evaluate();
    ASSERT_EQ(view.WholeRefreshes.size(), 1u);
    EXPECT_EQ(view.WholeRefreshes[0], TRegFile::ViewLines(rf.Registers(), 80));

    Edge(rf);
    EXPECT_EQ(rf.RefreshMarker(), 12);
    rf.Evaluate();
    ASSERT_EQ(view.LineRefreshes.size(), 1u);
    EXPECT_EQ(view.LineRefreshes[0].first, 2);
    EXPECT_EQ(view.LineRefreshes[0].second, TRegFile::LineText(rf.Registers(), 2, 80));
    EXPECT_NE(view.LineRefreshes[0].second.find("R12: 00000ABC"), std::string::npos);

    // A write with the display off redraws everything at the next refresh.
    ctx.Display = false;
    data.Current = 0xDEF;
    rf.Evaluate();
    Edge(rf);
    ctx.Display = true;
    rf.Evaluate();
    EXPECT_EQ(view.WholeRefreshes.size(), 2u);
    EXPECT_EQ(view.LineRefreshes.size(), 1u);
}

// A machine whose register file is written by a counting index register with the PC's value.
class TFileMachine final : public TSimulator {
public:
    // The PC counts up by 4 and the index by 1, both through incrementors fed by their own
    // outputs. The file writes the PC's value to the register chosen by the index, so each cycle n
    // from 1 on stores 4 * n in register n.
    TFileMachine(TTrackBuffer& h, TUserInterface& ui, TRandomWord& random)
        : TSimulator(h, ui, false), one(Context(), nullptr, "1", 1), pc(Context(), nullptr, "PC"),
          index(Context(), nullptr, "Index"), pcInc(Context(), nullptr, "PC+4"),
          indexInc(Context(), nullptr, "+1"), rf(Context(), &view, "Register File", 16, random) {
        pcInc.SetIncrement(4);
        indexInc.SetIncrement(1);
        pcInc.Connect({&pc});
        indexInc.Connect({&index});
        pc.Connect({&one, &pcInc});
        index.Connect({&one, &indexInc});
        rf.Connect({&one, &index, &pc});
        SetPCRegister(&pc);
        SetRegisterFile(&rf);
    }
    // The incrementors are invalidated after the registers are cleared, so their next values are
    // computed from the reset contents.
    void Reset() override {
        TSimulator::Reset();
        pc.Reset();
        index.Reset();
        rf.Reset();
        pcInc.Invalidate();
        indexInc.Invalidate();
    }
    // Every register samples its inputs here, before any of them is clocked. The file thus uses
    // the index and PC of the current cycle even though both move on at the coming edge.
    void UpdateDisplay() override {
        pc.Evaluate();
        index.Evaluate();
        rf.Evaluate();
    }
    // The PC is not clocked here because SetPCRegister handed it to the simulator, whose own Step
    // takes care of it. A second Propagate in this method would clock it twice.
    void Step() override {
        TSimulator::Step();
        index.Propagate();
        rf.Propagate();
    }

    TFakeView view;
    TConstant one;
    TReg pc, index;
    TIncrementor pcInc, indexInc;
    TRegFile rf;
};

TEST_F(Registers, MultiCycleRewindRestoresRegistersAndRedrawsTheView) {
    TScriptedUserInterface ui;
    TFileMachine m(history, ui, random);
    m.ResetCommand();
    m.Run(2);
    // The contents are copied because the file goes on changing in the cycles that follow.
    const std::vector<TValue> atTwo(m.rf.Registers().begin(), m.rf.Registers().end());
    m.Run(4);
    // Six cycles have run, so registers 3 and 4 now hold 4 * 3 and 4 * 4. At cycle 2 they still
    // had their random fill, and the two inequalities confirm that the rewind below really has
    // something to restore.
    EXPECT_EQ(m.rf.Register(3), 12);
    EXPECT_EQ(m.rf.Register(4), 16);
    EXPECT_NE(m.rf.Register(3), atTwo[3]);
    EXPECT_NE(m.rf.Register(4), atTwo[4]);

    m.Rewind(4);
    EXPECT_EQ(m.Cycle(), 2);
    EXPECT_EQ(std::vector<TValue>(m.rf.Registers().begin(), m.rf.Registers().end()), atTwo);
    // After several undone cycles the box must show the restored contents in full, not just the
    // line of one register.
    EXPECT_EQ(m.view.WholeRefreshes.back(), TRegFile::ViewLines(atTwo, 80));
}

} // namespace
