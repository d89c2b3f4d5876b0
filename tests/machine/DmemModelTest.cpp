/*
 * Drives the data memory model the way a window would, by typing, filling, loading and saving, and
 * compares cell texts, memory words, file bytes and notifications with fixed values. The fixture
 * joins one model to a recording view and a project listener, while a scripted user interface
 * hands out the answers, so an answer has to be queued before the call that asks for it. Tests
 * also change the shared memory directly and expect its announcements to reach the view. Recorded
 * calls pile up until a test clears them.
 */
#include "machine/DmemModel.h"

#include "common/Conversions.h"
#include "machine/MemoryModelTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

namespace dravik {
namespace {

using test::Line;
using test::TCountingProject;
using test::TTempDir;

// Records the caption and initial text of input boxes too.
class TRecordingUserInterface : public TScriptedUserInterface {
public:
    // The scripted base class supplies the answer and keeps the prompt in Inputs, so this override
    // stores the two other arguments and passes the call on.
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override {
        Captions.push_back(caption);
        Values.push_back(value);
        return TScriptedUserInterface::InputBox(caption, prompt, value);
    }
    std::vector<std::string> Captions, Values;
};

class TRecordingView : public TDmemView {
public:
    void RowsChanged(int first, int last) override { Rows.emplace_back(first, last); }
    bool Touched(int row) const {
        for (auto [first, last] : Rows)
            if (first <= row && row <= last) return true;
        return false;
    }
    std::vector<std::pair<int, int>> Rows;
};

// Both ends of a range name a word that changed: the full 1024 bytes arrive as 0 and 1020, the
// address of the last word, not 1024.
class TRangeRecorder : public TMemoryObserver {
public:
    void RangeChanged(std::uint32_t from, std::uint32_t to) override { Ranges.emplace_back(from, to); }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Ranges;
};

// Builds a data file up to its content heading; element lines follow directly. Size is 0 for
// bytes, 1 for half words and 2 for words; base is 0 for hexadecimal, 1 for unsigned and 2 for
// signed decimal.
std::string Header(int size, int base) {
    return Line("[Data Memory]") + Line("Size=" + std::to_string(size)) +
           Line("Base=" + std::to_string(base)) + Line("") + Line("[Data Memory Content]");
}

// The default data memory of 1024 bytes, shared with an instruction view.
class DmemModelTest : public test::TMemoryModelTest<TRecordingUserInterface> {
protected:
    DmemModelTest() : TMemoryModelTest(TMemoryInterface::SharedMemory) {
        model->SetView(&view);
        model->SetProjectListener(&project);
    }

    // Both calls are needed: SetCellText hands over the text and CommitEdit ends the edit. Column
    // 0 is the address, so the first element of a row is column 1.
    void Type(int row, int column, const std::string& text) {
        model->SetCellText(row, column, text);
        model->CommitEdit();
    }

    std::unique_ptr<TDmemModel> model =
        std::make_unique<TDmemModel>(program, memory, TDmemModel::PipelinedTitle);
    TRecordingView view;
    TCountingProject project;
};

TEST_F(DmemModelTest, SavesTheWorkedExampleByteForByte) {
    model->KeyTyped();
    const std::string file = dir.File("data.dat");
    ui.DialogAnswers.push_back(file);
    ASSERT_TRUE(model->SaveData());

    // Eight words make a line of 0x20 bytes. An element has a space before and after it, hence two
    // spaces between neighbours and one at the end of the line.
    std::string expected = Header(2, 0) +
                           Line("000:  00000000  00000000  00000000  00000000  00000000  00000000  00000000  "
                                "00000000 ") +
                           Line("020:  00000000  00000000  00000000  00000000  00000000  00000000  00000000  "
                                "00000000 ");
    for (int address = 0x40; address < 1024; address += 32) {
        char line[16];
        std::snprintf(line, sizeof line, "%03X: ", address);
        std::string text = line;
        for (int k = 0; k < 8; ++k)
            text += " 00000000 ";
        expected += Line(text);
    }
    EXPECT_EQ(TTempDir::Read(file), expected);
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Save Data Memory");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Data Memory (*.dat)|*.dat|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "dat");
    EXPECT_EQ(model->Title(), "Data Memory - data.dat");
    EXPECT_FALSE(model->Modified());
}

TEST_F(DmemModelTest, LayoutAndElementTexts) {
    // The high byte comes first: 80, FF, 7F, 01 at addresses 0 to 3. With the top bit set, signed
    // and unsigned texts differ: 0x80FF reads as 33023 or as 33023 - 65536 = -32513.
    SetWord(0, 0x80FF7F01);
    struct {
        // Width is the longest text plus one column of spacing: FF needs 2 + 1 = 3 and -2147483648
        // needs 11 + 1 = 12. Shorter decimal texts are padded on the left to the width less one.
        int Size, Base, Width;
        const char* First;  // the element at address 0
        const char* Second; // the element after it
    } cases[] = {
        {0, 0, 3, "80", "FF"},     {1, 0, 5, "80FF", "7F01"},     {2, 0, 9, "80FF7F01", "00000000"},
        {0, 1, 4, "128", "255"},   {1, 1, 6, "33023", "32513"},   {2, 1, 11, "2164227841", "         0"},
        {0, 2, 5, "-128", "  -1"}, {1, 2, 7, "-32513", " 32513"}, {2, 2, 12, "-2130739455", "          0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Size) + "/" + std::to_string(c.Base));
        model->SetSize(c.Size);
        model->SetBase(c.Base);
        EXPECT_EQ(model->ElementWidth(), c.Width);
        EXPECT_EQ(model->CellText(0, 1), c.First);
        EXPECT_EQ(model->CellText(0, 2), c.Second);
    }

    model->SetBase(BaseHex);
    EXPECT_EQ(model->AddressText(992), "3E0:");
    model->SetBase(BaseUDec);
    EXPECT_EQ(model->AddressText(992), " 992:");

    model->SetSize(SizeWord);
    model->SetBase(BaseHex);
    // The address takes 4 characters and a space, a word 8 and a space, so 5 + 72 holds eight
    // columns. A width of 10 leaves 5, less than one element, and still gives one column.
    EXPECT_EQ(model->ColumnsForWidth(5 + 8 * 9), 8);
    EXPECT_EQ(model->ColumnsForWidth(10), 1);
    EXPECT_EQ(model->ElementTextLength(), 8);
    EXPECT_EQ(model->AddressTextLength(), 4); // "3E0:"
    // Three words make a row of 12 bytes, and 1024 / 12 is rounded up to 86 rows. The last starts
    // at 85 x 12 = 1020 = 0x3FC and has room for a single word.
    model->SetElementColumns(3);
    EXPECT_EQ(model->RowCount(), 86);
    EXPECT_EQ(model->CellText(85, 0), "3FC:");
    EXPECT_EQ(model->CellText(85, 1), "00000000");
    EXPECT_EQ(model->CellText(85, 2), ""); // beyond the end of memory
    Type(85, 2, "12345678");
    EXPECT_EQ(model->CellText(85, 2), "");
}

TEST_F(DmemModelTest, CellCommitConvertsInTheBaseAndSize) {
    struct {
        int Size, Base;
        const char* Text;
        std::uint32_t Word;
    } cases[] = {
        {2, 2, "12a", 0},                 // not a number: 0, no message
        {2, 1, "4294967295", 0xFFFFFFFF}, // above the signed range
        {2, 1, "        17", 17},         // the right-aligned text as the cell shows it
        {0, 0, "1ff", 0xFF345678},        // cut to the element size
        {1, 2, "-2", 0xFFFE5678},
        {0, 2, " -12", 0xF4345678},
    };
    // The word is set again for each case because a short commit must leave its neighbours alone:
    // 1ff is cut to FF and replaces just the top byte of 0x12345678, giving 0xFF345678.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        model->SetSize(c.Size);
        model->SetBase(c.Base);
        SetWord(0, 0x12345678);
        Type(0, 1, c.Text);
        EXPECT_EQ(Word(0), c.Word);
    }
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(reporter.Reports.empty());
}

TEST_F(DmemModelTest, ReadsDataFiles) {
    struct {
        const char* Name;
        std::string Bytes;
        std::map<std::int32_t, std::uint32_t> Words;
        bool Corrupt;
    } cases[] = {
        {"non-contiguous addresses",
         Header(2, 0) + Line("100:  11111111  22222222 ") + Line("010:  33333333 "),
         {{0x100, 0x11111111}, {0x104, 0x22222222}, {0x10, 0x33333333}},
         false},
        {"0x100 in hexadecimal is address 0",
         Header(2, 0) + Line("0x100:  44444444"),
         {{0, 0x44444444}},
         false},
        {"address beyond memory",
         Header(2, 1) + Line("   0:  5  6 ") + Line("2000:  7 ") + Line("   8:  9 "),
         {{0, 5}, {4, 6}, {8, 0}},
         true},
        {"a character that cannot begin an element",
         Header(0, 0) + Line("000:  11  22 - 33 ") + Line("004:  44 "),
         {{0, 0x11220000}, {4, 0}},
         true},
        {"signs and a hexadecimal prefix in decimal",
         Header(2, 2) + Line("0: +5 -1 0x10"),
         {{0, 5}, {4, 0xFFFFFFFF}, {8, 0x10}},
         false},
        {"the end of memory ends the line",
         Header(0, 0) + Line("3FC:  01 02 03 04 05"),
         {{0x3FC, 0x01020304}},
         false},
        {"size outside 0 to 2", Header(7, 0) + Line("000:  01020304 "), {{0, 0x01020304}}, true},
        {"no colon", Header(2, 0) + Line("000  01020304 "), {{0, 0}}, true},
        {"no content section", Header(2, 0).substr(0, 30), {}, true},
    };
    // Reading stops for good at the first corrupt spot but keeps what came before: with 11 22 - 33
    // the bytes 11 and 22 stay, giving 0x11220000, and the valid line for address 4 is ignored.
    // Elements running past the end of memory are different; they end the line without a warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A leftover at an address that no case writes. It must read 0 afterwards, so loading has
        // to clear memory first, even for a corrupt file.
        SetWord(0x200, 0xDEADBEEF);
        ui.Messages.clear();
        const std::string file = dir.Write("case.dat", c.Bytes);
        model->LoadData(file);
        for (const auto& [address, word] : c.Words)
            EXPECT_EQ(Word(address), word) << address;
        EXPECT_EQ(Word(0x200), 0u);
        ASSERT_EQ(ui.Messages.size(), c.Corrupt ? 1u : 0u);
        if (c.Corrupt) {
            EXPECT_EQ(ui.Messages[0].Text, "File Format Corrupt; memory content may be incorrect");
            EXPECT_EQ(ui.Messages[0].Title, "Warning");
        }
        EXPECT_EQ(model->DataFileName(), file);
        EXPECT_FALSE(model->Modified());
    }
    EXPECT_EQ(model->Size(), SizeWord); // "Size=7" was clamped
    EXPECT_TRUE(reporter.Reports.empty());
}

TEST_F(DmemModelTest, ByteSignedDecimalFileRoundTrip) {
    model->SetSize(SizeByte);
    model->SetBase(BaseSDec);
    // Bytes F4, 7F, 80 and an untouched 00 make 0xF47F8000. Row 127 ends at 127 x 8 + 7 = 1023;
    // the 255 typed there exceeds the signed range, is stored as FF and saved as -1.
    Type(0, 1, "-12");
    Type(0, 2, "127");
    Type(0, 3, "-128");
    Type(127, 8, "255");
    const std::uint32_t first = Word(0), last = Word(1020);
    ASSERT_EQ(first, 0xF47F8000u);
    ASSERT_EQ(last, 0x000000FFu);

    const std::string file = dir.File("bytes.dat");
    ui.DialogAnswers.push_back(file);
    ASSERT_TRUE(model->SaveFileAs());
    const std::string bytes = TTempDir::Read(file);
    EXPECT_EQ(bytes.substr(0, Header(0, 2).size()), Header(0, 2));
    EXPECT_NE(bytes.find(Line("   0:   -12   127  -128     0     0     0     0     0 ")), std::string::npos);
    EXPECT_NE(bytes.find(Line("1016:     0     0     0     0     0     0     0    -1 ")), std::string::npos);

    // Size and base are moved away from the saved ones and memory is emptied, so the checks below
    // depend on what the file restores.
    model->SetSize(SizeWord);
    model->SetBase(BaseHex);
    model->NewData();
    ASSERT_EQ(Word(0), 0u);
    model->LoadData(file);
    EXPECT_EQ(model->Size(), SizeByte);
    EXPECT_EQ(model->Base(), BaseSDec);
    EXPECT_EQ(Word(0), first);
    EXPECT_EQ(Word(1020), last);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(DmemModelTest, FillWritesTheConvertedValueIntoTheSelection) {
    struct {
        int Size, Base;
        std::optional<std::string> Answer;
        std::uint32_t Word0, Word4;
    } cases[] = {
        {0, 0, "FF", 0xFFFF0000, 0},          {2, 0, "FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {2, 2, "-1", 0xFFFFFFFF, 0xFFFFFFFF}, {1, 2, "-2", 0xFFFEFFFE, 0},
        {2, 0, std::nullopt, 0, 0}, // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer.value_or("cancel"));
        model->NewData();
        model->SetSize(c.Size);
        model->SetBase(c.Base);
        // The rectangle is first row, first column, last row, last column: here two elements of
        // row 0. As bytes they are the top half of word 0, as half words the whole of it, and as
        // words they are addresses 0 and 4.
        model->SetSelection({0, 1, 0, 2});
        ui.InputAnswers = {c.Answer};
        model->Fill();
        EXPECT_EQ(Word(0), c.Word0);
        EXPECT_EQ(Word(4), c.Word4);
        EXPECT_EQ(Word(8), 0u);
        EXPECT_TRUE(model->Modified());
    }
    EXPECT_EQ(ui.Captions.back(), "Fill Region");
    EXPECT_EQ(ui.Inputs.back(), "Enter fill value:");
    EXPECT_EQ(ui.Values.back(), "00000000");
}

TEST_F(DmemModelTest, FirstRandomIsTheGeneratorsFirstWords) {
    // The generator rule, independently: seed := seed x 134775813 + 1; a number below m is the high
    // half of seed x m.
    std::uint32_t seed = 0;
    // The unsigned product wraps at 32 bits, as the rule needs, and the scaling uses 64 bits to
    // keep the high half. From 0 the seeds run 1, 0x08088406, 0xDC6DAC1F.
    const auto below = [&seed](std::uint32_t m) {
        seed = seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * m) >> 32);
    };
    std::uint32_t expected[3];
    for (auto& word : expected) {
        // Declarators are evaluated from left to right, which fixes the order of the draws; calls
        // combined in one expression would have no fixed order. The first word is made of 0, 0x080
        // and 0xDC, giving 0x000080DC.
        const std::uint32_t high = below(4096), middle = below(4096), low = below(256);
        word = (high << 20) | (middle << 8) | low;
    }

    model->SetSelection({0, 1, 0, 3});
    model->Random();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Word(4 * i), expected[i]) << i;
    EXPECT_EQ(Word(12), 0u);
    EXPECT_NE(expected[0], expected[1]);
}

TEST_F(DmemModelTest, RegionChangesAreAnnouncedAsOneRangeOrPerRow) {
    TRangeRecorder recorder;
    memory.AddObserver(&recorder);
    model->SelectAll();
    model->Clear();
    EXPECT_EQ(recorder.Ranges, (decltype(recorder.Ranges){{0, 1020}}));

    recorder.Ranges.clear();
    SetWord(36, 1);
    SetWord(72, 2);
    // With 32 bytes per row, columns 2 and 3 of rows 1 and 2 are two separate stretches, 36 to 40
    // and 68 to 72. One range from 36 to 72 would also name words left alone.
    model->SetSelection({1, 2, 2, 3});
    EXPECT_TRUE(model->KeyDelete()); // more than one cell: Clear
    EXPECT_EQ(recorder.Ranges, (decltype(recorder.Ranges){{36, 40}, {68, 72}}));
    EXPECT_EQ(Word(36), 0u);
    EXPECT_EQ(Word(72), 0u);
    EXPECT_TRUE(view.Touched(1));
    EXPECT_TRUE(view.Touched(2));
    // The recorder is local and the memory outlives it, so it has to be removed before the test
    // returns.
    memory.RemoveObserver(&recorder);
}

TEST_F(DmemModelTest, StoreByTheMachineShowsTheWholeWord) {
    model->SetSize(SizeByte);
    view.Rows.clear();
    // A store by the machine is played in three steps: write the byte, announce its address,
    // unaligned as it is, and announce that the contents were modified.
    memory.Write(0x13, 0xAB, SizeByte);
    memory.WordChanged(0x13);
    memory.ContentsModified();
    EXPECT_TRUE(view.Touched(2)); // 0x10 to 0x17
    EXPECT_EQ(model->CellText(2, 4), "AB");
    EXPECT_TRUE(model->Modified());
    EXPECT_GE(project.Count, 1);
}

TEST_F(DmemModelTest, EditsInTheOtherViewOfASharedMemoryAreShown) {
    program.Configuration().SetOpcodeName(0, "add");
    program.Configuration().SetOpcodeRepresentation(0, "r1,r2,r3");
    program.Apply();
    TImemModel imem(program, memory, TImemModel::MicroprogrammedTitle);
    EXPECT_EQ(imem.Title(), "Memory (Instruction View) - Untitled.cod");

    imem.SetCellText(1, TImemModel::InstructionColumn, "add R1,R2,R5");
    imem.CommitEdit();
    EXPECT_EQ(model->CellText(0, 2), "00222800");
    EXPECT_TRUE(view.Touched(0));
    EXPECT_TRUE(model->Modified());

    // The way back: column 3 is address 8, which is row 2 of the instruction view. 0x2000 is 4 <<
    // 11, the third register field, so the text ends in R4.
    Type(0, 3, "00222000");
    EXPECT_EQ(imem.CellText(2, 2), "add R1,R2,R4");
    EXPECT_TRUE(imem.Modified());
}

TEST_F(DmemModelTest, ConfirmBeforeOpenAndCancelledSaveAs) {
    model->KeyTyped();
    EXPECT_FALSE(model->SaveFileAs()); // cancelled
    EXPECT_TRUE(model->Modified());

    ui.MessageAnswers = {TMsgResult::Cancel};
    EXPECT_FALSE(model->OpenFile());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Save changes to Untitled.dat?");
    EXPECT_EQ(ui.Messages[0].Title, "Data Memory - Confirm");
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Question);

    const std::string file = dir.Write("in.dat", Header(2, 0) + Line("000:  00000007 "));
    // Answering No gives up the changes and lets the load go on, where Cancel above ended the
    // call.
    ui.MessageAnswers = {TMsgResult::No};
    ui.DialogAnswers = {file};
    EXPECT_TRUE(model->OpenFile());
    EXPECT_EQ(ui.Dialogs.back().Title, "Load Data Memory");
    EXPECT_TRUE(ui.Dialogs.back().MustExist);
    EXPECT_EQ(Word(0), 7u);
    EXPECT_EQ(model->Title(), "Data Memory - in.dat");
    EXPECT_FALSE(model->Modified());
}

// The count is (width - address) / element rounded to the nearest, limited by what fits whole into
// the widest width, and at least one. 552 / 65 = 8.49 gives 8 and 553 / 65 = 8.51 gives 9; a
// widest width of 375 leaves 335 / 65, so 5. An element width of 0 cannot be divided by and gives
// one.
TEST(DmemModelColumns, NearestWholeNumberOfColumnsWithinTheWidestWidth) {
    struct {
        int Width, Address, Element, Widest, Columns;
    } cases[] = {
        {40 + 8 * 65, 40, 65, 2000, 8},             // exactly eight
        {40 + 8 * 65 + 32, 40, 65, 2000, 8},        // less than half a column more
        {40 + 8 * 65 + 33, 40, 65, 2000, 9},        // more than half
        {40 + 8 * 65, 40, 65, 40 + 5 * 65 + 10, 5}, // the screen holds five
        {30, 40, 65, 2000, 1},                      // at least one
        {500, 40, 0, 2000, 1},                      // no column width: one
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDmemModel::ColumnsNearest(c.Width, c.Address, c.Element, c.Widest), c.Columns)
            << c.Width << " " << c.Widest;
}

} // namespace
} // namespace dravik
