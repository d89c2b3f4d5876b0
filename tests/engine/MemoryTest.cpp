/*
 * Exercises a word-organised memory and the clocked ports that access it, both by direct calls on
 * the array and through a small two-port machine. Constants supply function, address and data;
 * evaluating a port samples the request and shows its state, and the following clock edge performs
 * writes and repeats address checks. Both ports share the array, the status flags and the fault
 * address in the simulation context, so the order in which they are evaluated and clocked affects
 * the results. The history buffer lets the tests step back over edges, and scripted messages and
 * recorded notifications reveal what was reported and when.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "engine/Memory.h"
#include "engine/Simulator.h"
#include "engine/TrackBuffer.h"
#include "engine/View.h"

using namespace dravik;

namespace {

// The initial text differs from the empty string, so a test expecting "" also proves that the port
// really called SetText.
struct TLabel final : TView {
    std::string Text = "(unset)";
    void SetText(const std::string& text) override { Text = text; }
};

// One list takes the notifications of all four kinds, so a comparison checks their relative order
// as well as their number.
struct TRecordingObserver final : TMemoryObserver {
    std::vector<std::string> Events;
    void WordChanged(std::uint32_t a) override { Events.push_back("word " + HexText(a)); }
    void RangeChanged(std::uint32_t f, std::uint32_t t) override {
        Events.push_back("range " + HexText(f) + " " + HexText(t));
    }
    void AllChanged() override { Events.push_back("all"); }
    void ContentsModified() override { Events.push_back("modified"); }
};

// A memory port with constants on its three inputs and its two combinational outputs.
struct TPortRig {
    // The inputs go to the port in the order function, address, data. The two outputs take the
    // port itself as their source, and their Connect rejects a source of another class.
    TPortRig(TSimContext& ctx, TMemoryInterface& mem, TView* view)
        : function(ctx, nullptr, "F"), address(ctx, nullptr, "A"), data(ctx, nullptr, "D"),
          port(ctx, view, "Memory"), busy(ctx, nullptr, "Busy"), accessAddress(ctx, nullptr, "Address") {
        port.Connect({&function, &address, &data});
        port.SetMemory(mem);
        busy.Connect({&port});
        accessAddress.Connect({&port});
    }
    // Changes the constants and nothing else. The port sees the new request when it is next
    // evaluated or asked for its value, so a change made after the display update needs another
    // UpdateDisplay before the edge.
    void Request(TValue f, TValue a, TValue d = 0) {
        function.SetValue(f);
        address.SetValue(a);
        data.SetValue(d);
    }
    TConstant function, address, data;
    TRWMem port;
    TRWMemBusy busy;
    TRWMemAddress accessAddress;
};

// Two ports on one shared array; UpdateDisplay first lets the test set the inputs for the current cycle.
class TPortMachine final : public TSimulator {
public:
    // The limit is in bytes, so 1024 admits words 0 to 255. Only the first port has a view, hence
    // the label describes that port alone. The array is declared ahead of the two rigs because
    // their constructors receive a reference to it.
    TPortMachine(TTrackBuffer& h, TUserInterface& ui, bool stabilityCheck, std::uint32_t limit = 1024)
        : TSimulator(h, ui, stabilityCheck), mem(Context(), *this, TMemoryInterface::SharedMemory, limit),
          first(Context(), mem, &label), second(Context(), mem, nullptr) {
        mem.AddObserver(&observer);
    }
    // The outputs derived from a port are invalidated along with it, so that no value computed
    // before the reset remains in use.
    void Reset() override {
        TSimulator::Reset();
        for (TPortRig* r : {&first, &second}) {
            r->port.Reset();
            r->busy.Invalidate();
            r->accessAddress.Invalidate();
        }
    }
    // The feed has to run before the ports are evaluated, otherwise they would sample the previous
    // cycle's inputs. A feed that depends on the cycle number alone supplies the same inputs again
    // after a rewind, which lets a rewound run be repeated.
    void UpdateDisplay() override {
        if (feed) feed(Cycle());
        first.port.Evaluate();
        second.port.Evaluate();
    }
    // The first port is clocked ahead of the second. The fault tests depend on this: a failed read
    // at the first port prevents the second port's write at the same edge, and when both fail the
    // second port's address is the one that remains.
    void Step() override {
        TSimulator::Step();
        first.port.Propagate();
        second.port.Propagate();
    }

    TLabel label;
    TRecordingObserver observer;
    TMemoryInterface mem;
    TPortRig first, second;
    std::function<void(std::int32_t)> feed;
};

// The machine keeps using the history and the user interface, so they are declared first and
// outlive it. The stability check is off here; its own test builds separate machines.
struct Memory : ::testing::Test {
    TTrackBuffer history;
    TScriptedUserInterface ui;
    TPortMachine m{history, ui, false};
};

// The lowest address selects the most significant byte. Address 6 with half-word size takes the
// low half of word 1, 0xF0E0D0C0, giving 0xD0C0, and the upper bits stay zero although the top bit
// of the half is set. Size code 3 reads the whole word.
TEST_F(Memory, ReadsBigEndianLanesZeroExtended) {
    m.mem.SetWord(0, 0x11223344);
    m.mem.SetWord(1, static_cast<TValue>(0xF0E0D0C0u));
    struct TCase {
        std::uint32_t Address;
        int Size;
        std::uint32_t Expected;
    };
    const TCase cases[] = {
        {0, SizeByte, 0x11},   {1, SizeByte, 0x22},   {2, SizeByte, 0x33},       {3, SizeByte, 0x44},
        {0, SizeHalf, 0x1122}, {2, SizeHalf, 0x3344}, {0, SizeWord, 0x11223344}, {0, 3, 0x11223344},
        {4, SizeByte, 0xF0},   {7, SizeByte, 0xC0},   {6, SizeHalf, 0xD0C0},     {4, SizeWord, 0xF0E0D0C0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(m.mem.Read(c.Address, c.Size)), c.Expected)
            << c.Address << " size " << c.Size;
    EXPECT_TRUE(ui.Messages.empty());
}

// The neighbouring words are rewritten for every case and compared afterwards, so a write that
// spills over its word is noticed as well as one that hits the wrong lane.
TEST_F(Memory, WritesReplaceOnlyTheirLane) {
    struct TCase {
        std::uint32_t Address;
        std::uint32_t Value;
        int Size;
        std::uint32_t Word1;
    };
    // Excess high bits of the value are dropped: 0x7FCD written as a byte at address 4 stores just
    // CD, turning 0x01020304 into 0xCD020304. Size code 3, which reads a whole word, writes
    // nothing.
    const TCase cases[] = {
        {5, 0xAB, SizeByte, 0x01AB0304},   {4, 0x7FCD, SizeByte, 0xCD020304},
        {7, 0xEE, SizeByte, 0x010203EE},   {6, 0x12345678, SizeHalf, 0x01025678},
        {4, 0xBEEF, SizeHalf, 0xBEEF0304}, {4, 0xCAFEBABE, SizeWord, 0xCAFEBABE},
        {4, 0xCAFEBABE, 3, 0x01020304},
    };
    for (const auto& c : cases) {
        m.mem.SetWord(0, 0x55555555);
        m.mem.SetWord(1, 0x01020304);
        m.mem.SetWord(2, 0x66666666);
        m.mem.Write(c.Address, static_cast<TValue>(c.Value), c.Size);
        EXPECT_EQ(static_cast<std::uint32_t>(m.mem.Word(1)), c.Word1) << c.Address << " size " << c.Size;
        EXPECT_EQ(m.mem.Word(0), 0x55555555);
        EXPECT_EQ(m.mem.Word(2), 0x66666666);
    }
    // The array never notifies by itself.
    EXPECT_TRUE(m.observer.Events.empty());
}

// CheckAccess returns the status bit and records the fault address, but leaves the context's
// Status alone. Direct Read and Write calls show their message immediately, which is why a failing
// case expects the same text twice. A failed read returns -1 and a failed write leaves the array
// as it was.
TEST_F(Memory, FailedChecksSetTheFaultAddressAndReportAtOnce) {
    struct TCase {
        std::uint32_t Address;
        int Size;
        std::uint8_t Bit;
        const char* Message;
    };
    // Address 1022 is both misaligned for a word and too close to the limit for four bytes;
    // misalignment is what gets reported. Addresses 1023 and 1020 are the last valid byte and
    // word.
    const TCase cases[] = {
        {2, SizeWord, StatusNotAligned, "Address 0x00000002 not aligned"},
        {3, SizeHalf, StatusNotAligned, "Address 0x00000003 not aligned"},
        {1024, SizeWord, StatusOutOfRange, "Address 0x00000400 out of range"},
        {1022, SizeWord, StatusNotAligned, "Address 0x000003FE not aligned"},
        {0xFFFFFFFF, SizeByte, StatusOutOfRange, "Address 0xFFFFFFFF out of range"},
        {1023, SizeByte, 0, nullptr},
        {1020, SizeWord, 0, nullptr},
    };
    // Every byte of a filled word is the same number from 1 to 200, for example 56 (0x38) in word
    // 255. No lane is therefore zero, so the zero written below must change a valid target, and no
    // valid read can be mistaken for the error result -1.
    for (std::uint32_t a = 0; a < 1024; a += 4)
        m.mem.SetWord(static_cast<int>(a / 4), static_cast<TValue>(0x01010101u * (a / 4 % 200 + 1)));
    m.mem.SetWord(256, 0x12345678); // just beyond the limit, where an unchecked write would land
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        ui.Messages.clear();
        m.Context().FaultAddress = 0xDEADBEEF;
        // The mask keeps the index within 0 to 8191 even for address 0xFFFFFFFF. The word
        // inspected is the one a write would reach if the address merely wrapped around.
        const TValue before = m.mem.Word(static_cast<int>((c.Address >> 2) & 8191));
        EXPECT_EQ(m.mem.CheckAccess(c.Address, c.Size), c.Bit);
        EXPECT_EQ(m.Context().FaultAddress, c.Bit != 0 ? c.Address : 0xDEADBEEF);
        EXPECT_EQ(m.Context().Status, 0);
        const TValue read = m.mem.Read(c.Address, c.Size);
        m.mem.Write(c.Address, 0, c.Size);
        const TValue after = m.mem.Word(static_cast<int>((c.Address >> 2) & 8191));
        if (c.Bit != 0) {
            EXPECT_EQ(read, -1);
            EXPECT_EQ(after, before);
            EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{c.Message, c.Message}));
            EXPECT_EQ(ui.Messages[0].Title, "Error");
        } else {
            EXPECT_NE(read, -1);
            EXPECT_NE(after, before);
            EXPECT_TRUE(ui.Messages.empty());
        }
        EXPECT_EQ(m.Context().Status, 0);
    }
    // A limit larger than the array is cut down to the array's size.
    EXPECT_EQ(TMemoryInterface(m.Context(), m, 1, 1u << 20).SizeLimit(), TMemoryInterface::Bytes);
}

// Both observers get the same events in call order. Registering twice must not double the entries,
// and after its removal the second observer stays at four events while the first reaches five.
TEST_F(Memory, ObserversReceiveTheNotifications) {
    TRecordingObserver other;
    m.mem.AddObserver(&other);
    m.mem.AddObserver(&other); // once only
    m.mem.WordChanged(8);
    m.mem.RangeChanged(4, 12);
    m.mem.AllChanged();
    m.mem.ContentsModified();
    const std::vector<std::string> expected{"word 00000008", "range 00000004 0000000C", "all", "modified"};
    EXPECT_EQ(m.observer.Events, expected);
    EXPECT_EQ(other.Events, expected);
    m.mem.RemoveObserver(&other);
    m.mem.AllChanged();
    EXPECT_EQ(other.Events.size(), 4u);
    EXPECT_EQ(m.observer.Events.size(), 5u);
}

// Follows a write and a read of three cycles each through start, waiting and completion, then
// walks back over the same edges. Undoing has to restore the held request and the remaining count
// in addition to the memory word, or the access could not be resumed correctly.
TEST_F(Memory, SlowAccessesAreBusyThenCompleteAtTheLastEdgeAndRewind) {
    m.first.port.SetAccessTime(3);
    m.mem.SetWord(2, 0x11111111);
    m.mem.SetWord(4, static_cast<TValue>(0xAAAABEEFu));
    // A word write to 8, then a half-word read of 0x12. The data input changes after the write's
    // request; the write still uses the data latched at the request.
    m.feed = [&](std::int32_t cycle) {
        const TValue data = static_cast<TValue>(cycle == 0 ? 0xCAFEBABEu : 0x0BADF00Du);
        if (cycle < 3)
            m.first.Request(MemWriteWord, 8, data);
        else if (cycle < 6)
            m.first.Request(MemReadHalf, 0x12, data);
        else
            m.first.Request(MemNone, 0, data);
    };
    m.ResetCommand();
    struct TExpect {
        TValue Busy;
        std::int32_t Remaining;
        std::uint32_t Word;
        const char* Label;
        TValue Value;
    };
    // With an access time of 3 the starting edge sets the remaining count to 2, the next lowers it
    // to 1, and the third completes the access. Busy is already 0 while the count is 1, so that
    // cycle is the last one to hold the request. The half-word at 0x12 is the low half of word 4,
    // hence 0xBEEF.
    const TExpect cycles[] = {
        {1, 0, 0x11111111, "WW - Busy", -1}, // the write starts at the coming edge
        {1, 2, 0x11111111, "WW - Busy", -1},
        {0, 1, 0x11111111, "WW", -1},
        {1, 0, 0xCAFEBABE, "RH - Busy", -1}, // written at the third edge; the read starts
        {1, 2, 0xCAFEBABE, "RH - Busy", -1},
        {0, 1, 0xCAFEBABE, "RH", 0xBEEF}, // the read data is there before the read's third edge
        {0, 0, 0xCAFEBABE, "", -1},
    };
    for (std::int32_t t = 0; t < 7; ++t) {
        SCOPED_TRACE(t);
        if (t > 0) m.Run(1);
        EXPECT_EQ(m.Cycle(), t);
        EXPECT_EQ(m.first.busy.Value(), cycles[t].Busy);
        EXPECT_EQ(m.first.port.RemainingCycles(), cycles[t].Remaining);
        EXPECT_EQ(static_cast<std::uint32_t>(m.mem.Word(2)), cycles[t].Word);
        EXPECT_EQ(m.label.Text, cycles[t].Label);
        EXPECT_EQ(m.first.port.Value(), cycles[t].Value);
    }
    // The completed write accounts for both events; the read notifies nobody.
    EXPECT_EQ(m.observer.Events, (std::vector<std::string>{"word 00000008", "modified"}));

    // The loop ended in cycle 6, so this goes back to cycle 4, the middle of the read.
    m.Rewind(2);
    EXPECT_EQ(m.first.port.RemainingCycles(), 2);
    EXPECT_EQ(m.first.port.HeldFunction(), MemReadHalf);
    m.Rewind(1); // undoes the start of the read: the write is held again
    EXPECT_EQ(m.first.port.RemainingCycles(), 0);
    EXPECT_EQ(m.first.port.HeldFunction(), MemWriteWord);
    EXPECT_EQ(m.first.port.HeldAddress(), 8);
    EXPECT_EQ(static_cast<std::uint32_t>(m.first.port.HeldData()), 0xCAFEBABE);
    m.Rewind(1); // undoes the write
    EXPECT_EQ(m.mem.Word(2), 0x11111111);
    EXPECT_EQ(m.first.port.RemainingCycles(), 1);
    EXPECT_EQ(m.first.busy.Value(), 0);
    EXPECT_EQ(m.label.Text, "WW");
    // Undoing a write announces the changed word again, but no "modified" event follows it.
    EXPECT_EQ(m.observer.Events.back(), "word 00000008");

    // Back in cycle 0 the write is about to start once more. Three further edges complete it a
    // second time, which shows that the rewound state can be run forward.
    m.Rewind(2);
    EXPECT_EQ(m.first.port.RemainingCycles(), 0);
    EXPECT_TRUE(m.first.port.Starting());
    m.Run(3);
    EXPECT_EQ(static_cast<std::uint32_t>(m.mem.Word(2)), 0xCAFEBABE);
    EXPECT_TRUE(ui.Messages.empty());
}

// The access starts at the edge into cycle 1 and an input changes in that cycle. With the check
// on, the run ends there instead of reaching cycle 5.
TEST(MemoryPort, StabilityCheckStopsTheRunAfterTheUnstableCycle) {
    enum TChange { Function = 1, Address = 2, Data = 4 };
    struct TCase {
        bool Check;
        TValue Function;
        int Changes;
        const char* Message; // nullptr: the run goes on
    };
    // When several inputs change, one message appears: function takes precedence over address, and
    // address over data. A change of the data input matters for a write but is ignored during a
    // read.
    const TCase cases[] = {
        {true, MemReadWord, Address, "Memory address input is unstable"},
        {true, MemReadWord, Function, "Memory function input is unstable"},
        {true, MemReadWord, Function | Address, "Memory function input is unstable"},
        {true, MemWriteWord, Data, "Memory data input is unstable"},
        {true, MemWriteWord, Address | Data, "Memory address input is unstable"},
        {true, MemReadWord, Data, nullptr},
        {false, MemReadWord, Address, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Check << " " << c.Function << " " << c.Changes);
        TTrackBuffer history;
        TScriptedUserInterface ui;
        TPortMachine m(history, ui, c.Check);
        m.first.port.SetAccessTime(3);
        // Cycle 0 presents the original request and later cycles the altered one. Addresses 8 and
        // 12 are both aligned and within the limit, so an addressing error cannot hide the result
        // of the stability check.
        m.feed = [&](std::int32_t cycle) {
            const bool changed = cycle >= 1;
            m.first.Request(changed && (c.Changes & Function) ? MemReadHalf : c.Function,
                            changed && (c.Changes & Address) ? 12 : 8, changed && (c.Changes & Data) ? 2 : 1);
        };
        m.ResetCommand();
        m.Run(5);
        if (c.Message != nullptr) {
            EXPECT_EQ(m.Cycle(), 1);
            EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{c.Message});
        } else {
            EXPECT_EQ(m.Cycle(), 5);
            EXPECT_TRUE(ui.Messages.empty());
        }
    }
}

// Without a call to SetAccessTime an access takes one cycle: read data is available before the
// edge, a write changes the array at the edge, and Busy stays 0. The access address output is
// nonzero for the reads here and 0 for writes and for no request.
TEST_F(Memory, SingleCycleAccessAnswersInTheSameCycle) {
    struct TCase {
        TValue Function;
        TValue Address;
        TValue Value;
        TValue AccessAddress;
        std::uint32_t WordAfterEdge;
    };
    // The byte write at address 6 takes the low byte BE of 0xCAFEBABE and puts it in the third
    // lane, making 0x11223344 into 0x1122BE44. A port that is not reading has the value -1.
    const TCase cases[] = {
        {MemReadWord, 4, 0x11223344, 4, 0x11223344}, {MemReadByte, 5, 0x22, 5, 0x11223344},
        {MemReadHalf, 6, 0x3344, 6, 0x11223344},     {MemWriteWord, 4, -1, 0, 0xCAFEBABE},
        {MemWriteByte, 6, -1, 0, 0x1122BE44},        {MemNone, 4, -1, 0, 0x11223344},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Function);
        TTrackBuffer history;
        TScriptedUserInterface ui;
        TPortMachine machine(history, ui, false);
        machine.mem.SetWord(1, 0x11223344);
        machine.first.Request(c.Function, c.Address, static_cast<TValue>(0xCAFEBABEu));
        machine.ResetCommand();
        EXPECT_EQ(machine.first.port.Value(), c.Value);
        EXPECT_EQ(machine.first.accessAddress.Value(), c.AccessAddress);
        EXPECT_EQ(machine.first.busy.Value(), 0);
        machine.Run(1);
        EXPECT_EQ(static_cast<std::uint32_t>(machine.mem.Word(1)), c.WordAfterEdge);
        EXPECT_EQ(machine.first.port.RemainingCycles(), 0);
    }
}

// The port keeps the value it first computed in a cycle, so a change made directly in the array
// stays unseen until Reset discards that value.
TEST_F(Memory, ReadIsComputedOncePerCycleUntilReset) {
    m.mem.SetWord(1, 7);
    m.first.Request(MemReadWord, 4);
    m.ResetCommand();
    EXPECT_EQ(m.first.port.Value(), 7);
    m.mem.SetWord(1, 9);
    EXPECT_EQ(m.first.port.Value(), 7);
    m.first.port.Reset();
    EXPECT_EQ(m.first.port.Value(), 9);
}

// The status flags belong to the context, not to one port. One failing access therefore blocks the
// other port too, and the block lasts until a new run begins.
TEST_F(Memory, AddressingErrorSuppressesEveryPortUntilTheNextRun) {
    m.mem.SetWord(1, 0x11223344);
    m.first.Request(MemReadWord, 0x800); // beyond the 1024-byte limit
    m.second.Request(MemWriteWord, 4, 0xABCD);
    m.ResetCommand();
    // A failed read through a port yields 0, whereas a direct Read of the array yields -1.
    EXPECT_EQ(m.first.port.Value(), 0);
    EXPECT_EQ(m.Context().Status, StatusOutOfRange);
    EXPECT_EQ(m.Context().FaultAddress, 0x800u);
    EXPECT_TRUE(ui.Messages.empty()); // the port reports through the flags, not at once

    m.Run(1); // the read fails at the edge, so the other port's write is not performed
    EXPECT_EQ(m.mem.Word(1), 0x11223344);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Address 0x00000800 out of range"});
    EXPECT_TRUE(m.observer.Events.empty());
    // Resetting the port discards any value held for this cycle, so the following Value call has
    // to deal with the still raised status flag.
    m.second.Request(MemReadWord, 4);
    m.second.port.Reset();
    EXPECT_EQ(m.second.port.Value(), 0); // a valid read is suppressed too

    m.first.Request(MemNone, 0);
    m.second.Request(MemWriteWord, 4, 0xABCD);
    // The requests were changed after the last display update, so the ports are evaluated again
    // before the edge. The single message at the end shows that the old error is not reported a
    // second time.
    m.UpdateDisplay();
    m.Run(1);
    EXPECT_EQ(m.mem.Word(1), 0xABCD);
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(m.observer.Events, (std::vector<std::string>{"word 00000004", "modified"}));
}

// Status collects the bits of both ports, while FaultAddress holds a single address and is
// overwritten by the later failing check.
TEST(MemoryPort, TwoPortsFailingInOneCycleLeaveTheFaultOfTheLastCheckAtTheEdge) {
    struct TRequest {
        TValue Function;
        TValue Address;
    };
    struct TCase {
        TRequest First, Second;
        std::uint8_t Status;
        std::uint32_t FaultAddress;
    };
    // The cycle's reads are made second port first; the edge checks the first port, then the second.
    const TCase cases[] = {
        {{MemReadWord, 0x2}, {MemReadWord, 0x800}, StatusNotAligned | StatusOutOfRange, 0x800},
        {{MemWriteWord, 0x900}, {MemReadHalf, 0x3}, StatusNotAligned | StatusOutOfRange, 0x3},
        {{MemReadWord, 0x800}, {MemReadWord, 0xA00}, StatusOutOfRange, 0xA00},
        {{MemReadByte, 0x7}, {MemReadWord, 0x6}, StatusNotAligned, 0x6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.First.Address << " " << c.Second.Address);
        TTrackBuffer history;
        TScriptedUserInterface ui;
        TPortMachine m(history, ui, false);
        m.feed = [&](std::int32_t cycle) {
            if (cycle > 0) {
                m.first.Request(MemNone, 0);
                m.second.Request(MemNone, 0);
                return;
            }
            m.first.Request(c.First.Function, c.First.Address);
            m.second.Request(c.Second.Function, c.Second.Address);
            // Asking the second port first makes the order of the reads the reverse of the order
            // at the edge. The second port's address is still expected afterwards, so it is the
            // edge that decides.
            m.second.port.Value();
            m.first.port.Value();
        };
        m.ResetCommand();
        m.Run(5);
        EXPECT_EQ(m.Cycle(), 1);
        EXPECT_EQ(m.Context().Status, c.Status);
        EXPECT_EQ(m.Context().FaultAddress, c.FaultAddress);
        std::vector<std::string> messages;
        const std::string address = "Address 0x" + HexText(c.FaultAddress, 8);
        // Both messages use the one remaining fault address. In the first case this gives
        // 0x00000800 out of range and also 0x00000800 not aligned, although the misaligned request
        // was for 0x2. Out of range is reported first.
        if ((c.Status & StatusOutOfRange) != 0) messages.push_back(address + " out of range");
        if ((c.Status & StatusNotAligned) != 0) messages.push_back(address + " not aligned");
        EXPECT_EQ(ui.MessageTexts(), messages);
    }
}

// Address 0x300 is 768, which fits the 1024-byte memory but not the 512-byte one. The memory is
// exchanged between the read and the edge, so the message can only come from a fresh check against
// the new limit.
TEST_F(Memory, AnAccessCheckedAtOneMemoryIsCheckedAgainAtTheNext) {
    TMemoryInterface smaller(m.Context(), m, TMemoryInterface::DataMemory, 512);
    m.first.Request(MemReadWord, 0x300);
    m.ResetCommand();
    EXPECT_EQ(m.first.port.Value(), 0); // within the 1024 bytes of the first memory
    EXPECT_EQ(m.Context().Status, 0);
    m.first.port.SetMemory(smaller);
    m.Run(1);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Address 0x00000300 out of range"});
}

// The low two bits of a record's second field select its kind and the remaining bits carry a
// number. Kind 2 restores the held data, kind 0 the held function and address, kind 1 the
// remaining count, and kind 3 the count together with a memory word.
TEST_F(Memory, RestoreStateDecodesTheFourRecords) {
    TRWMem& port = m.first.port;
    m.mem.SetWord(0x41, 0x77777777);
    port.RestoreState({&port, 2, 0x55});
    EXPECT_EQ(port.HeldData(), 0x55);
    EXPECT_FALSE(port.Starting());
    // The start of an access keeps the held function and the whole held address.
    port.RestoreState({&port, MemReadHalf * 4, static_cast<TValue>(0xF0000106u)});
    EXPECT_EQ(port.HeldFunction(), MemReadHalf);
    EXPECT_EQ(port.HeldAddress(), static_cast<TValue>(0xF0000106u));
    EXPECT_EQ(port.HeldData(), 0x55);
    EXPECT_TRUE(port.Starting());
    port.RestoreState({&port, MemNone * 4, 0x106});
    EXPECT_EQ(port.HeldFunction(), MemNone);
    EXPECT_EQ(port.HeldAddress(), 0x106);

    // The field is 9: kind 1 with a count of 2. The third field has no effect on memory for this
    // kind.
    port.RestoreState({&port, 2 * 4 + 1, 0x12345678});
    EXPECT_EQ(port.RemainingCycles(), 2);
    EXPECT_EQ(m.mem.Word(0x41), 0x77777777);

    // The field is 7: kind 3 with a count of 1. The word to restore is found through the held
    // address set just before: 0x106 lies in word 0x41, and observers are told that word's own
    // address, 0x104.
    port.RestoreState({&port, 1 * 4 + 3, 0x0000DEAD});
    EXPECT_EQ(port.RemainingCycles(), 1);
    EXPECT_EQ(m.mem.Word(0x41), 0xDEAD);
    EXPECT_EQ(m.observer.Events, std::vector<std::string>{"word 00000104"});
}

// A constant is a valid data source but not a memory port, so connecting it must raise the
// typecast error. Reaching ADD_FAILURE means that no exception was thrown.
TEST_F(Memory, PortOutputsNeedAPortAndAccessTimeIsAtLeastOne) {
    TConstant c(m.Context(), nullptr, "C");
    TRWMemBusy busy(m.Context(), nullptr, "Busy");
    TRWMemAddress address(m.Context(), nullptr, "Address");
    for (TDataSource* s : std::initializer_list<TDataSource*>{&busy, &address}) {
        try {
            s->Connect({&c});
            ADD_FAILURE() << "no error";
        } catch (const EDravikError& e) {
            EXPECT_STREQ(e.what(), "Invalid class typecast");
        }
    }
    // Zero and negative access times are raised to 1; larger values are kept.
    const std::pair<std::int32_t, std::int32_t> times[] = {{0, 1}, {-5, 1}, {1, 1}, {4, 4}};
    for (auto [set, expected] : times) {
        m.first.port.SetAccessTime(set);
        EXPECT_EQ(m.first.port.AccessTime(), expected);
    }
    EXPECT_EQ(MemFunctionName(MemReadByte), "RB");
    EXPECT_EQ(MemFunctionName(MemWriteWord), "WW");
    EXPECT_EQ(MemFunctionName(MemNone), "");
    EXPECT_EQ(MemFunctionName(11), "");
}

} // namespace
