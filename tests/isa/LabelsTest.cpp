/*
 * Checks the label table, which maps addresses to names and finds names without regard to case.
 * Add refuses any clash, while SetLabel always stores its label and only reports a duplicate name.
 * Labels keep the order in which they were added, and that order decides which one a shared name
 * finds. GenerateLabel makes up numbered names and tells an attached view about them.
 */
#include "isa/Labels.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dravik {
namespace {

// Keeps the reported labels in call order, so that a test can compare the whole sequence at once.
class TRecordingView : public TLabelView {
public:
    std::vector<std::pair<std::int32_t, std::string>> Shown;
    void ShowGeneratedLabel(std::int32_t address, const std::string& name) override {
        Shown.emplace_back(address, name);
    }
};

TEST(Labels, AddRefusesATakenNameOrAddressWithoutRegardToCase) {
    TLabels labels;
    EXPECT_TRUE(labels.Add(0x10, "loop"));
    EXPECT_FALSE(labels.Add(0x20, "LOOP"));
    EXPECT_FALSE(labels.Add(0x10, "other"));
    EXPECT_TRUE(labels.Add(0x20, "end"));

    ASSERT_EQ(labels.Count(), 2u);
    EXPECT_EQ(labels.Label(0).Name, "loop");
    EXPECT_EQ(labels.Label(1).Address, 0x20);
    EXPECT_EQ(labels.AddressOf("Loop"), 0x10);
    EXPECT_EQ(labels.AddressOf("missing"), -1);
    EXPECT_EQ(labels.NameAt(0x20), "end");
    EXPECT_EQ(labels.NameAt(0x30), "");
}

TEST(Labels, SetLabelRenamesOrAppendsAndReportsADuplicate) {
    TLabels labels;
    // The result means the opposite of the one from Add: true tells of a duplicate name, false
    // that there was none.
    EXPECT_FALSE(labels.SetLabel(0x10, "loop"));
    EXPECT_FALSE(labels.SetLabel(0x10, "again")); // renames: the old name is not a duplicate of itself
    EXPECT_EQ(labels.Count(), 1u);
    EXPECT_EQ(labels.NameAt(0x10), "again");

    // The name of another label: set all the same, reported, and AddressOf finds the one added first.
    EXPECT_TRUE(labels.SetLabel(0x04, "AGAIN"));
    EXPECT_EQ(labels.NameAt(0x04), "AGAIN");
    EXPECT_EQ(labels.AddressOf("again"), 0x10);

    labels.Remove(0x10);
    labels.Remove(0x40); // no label there: nothing happens
    // With the earlier holder of the name removed, the lookup falls to the remaining label,
    // spelled "AGAIN".
    EXPECT_EQ(labels.AddressOf("again"), 0x04);
    EXPECT_EQ(labels.Count(), 1u);
}

TEST(Labels, ARenameKeepsThePlaceAndFreesTheOldNameARemovalFreesBoth) {
    TLabels labels;
    labels.SetLabel(0x10, "first");
    labels.SetLabel(0x20, "second");
    labels.SetLabel(0x10, "renamed");
    EXPECT_EQ(labels.AddressOf("first"), -1);
    EXPECT_EQ(labels.Label(0).Name, "renamed"); // still the first label
    // Succeeds only because the rename released "first"; a name still in use would be refused in
    // any case.
    EXPECT_TRUE(labels.Add(0x30, "FIRST"));

    labels.Remove(0x20);
    EXPECT_EQ(labels.NameAt(0x20), "");
    EXPECT_TRUE(labels.Add(0x20, "Second"));
    ASSERT_EQ(labels.Count(), 3u);
    EXPECT_EQ(labels.Label(2).Name, "Second"); // added again: now the last
    // The order is now 0x10, 0x30, 0x20: the removal closed the gap and the new label went to the
    // end.
    EXPECT_EQ(labels.Label(1).Address, 0x30);
}

TEST(Labels, GeneratedNamesSkipTakenOnesAndContinueAfterClear) {
    TLabels labels;
    TRecordingView view;
    labels.SetView(&view);
    labels.SetLabel(0x00, "Label2");
    // "Label2" blocks number 2 in spite of its capital letter, so the two calls yield 1 and 3.
    EXPECT_EQ(labels.GenerateLabel(0x04), "label1");
    EXPECT_EQ(labels.GenerateLabel(0x08), "label3");
    EXPECT_EQ(labels.NameAt(0x08), "label3");

    labels.Clear();
    EXPECT_EQ(labels.Count(), 0u);
    // Clear empties the table but not the counter, so the number is 4 although label1 is free
    // again.
    EXPECT_EQ(labels.GenerateLabel(0x04), "label4");

    // The label set by hand at address 0 is absent: the view hears of generated labels only.
    const std::vector<std::pair<std::int32_t, std::string>> expected{
        {0x04, "label1"}, {0x08, "label3"}, {0x04, "label4"}};
    EXPECT_EQ(view.Shown, expected);
}

TEST(Labels, GenerateLabelKeepsAnExistingLabelAndWorksWithoutView) {
    TLabels labels;
    labels.SetLabel(0x0C, "start");
    EXPECT_EQ(labels.GenerateLabel(0x0C), "start");
    EXPECT_EQ(labels.Count(), 1u);
    // Returning the existing "start" used up no number, so the first generated name is still
    // label1.
    EXPECT_EQ(labels.GenerateLabel(0x10), "label1");
}

} // namespace
} // namespace dravik
