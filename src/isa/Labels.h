#pragma once
// The label table: names of code addresses, for the PC-relative operands of the assembler and the
// disassembler. Labels are kept in insertion order; names are compared without regard to case; an
// address carries at most one label. A counter makes the names of generated labels ("label1",
// "label2", ...); it only grows, so a generated name is never reused within a run.
//
// Every row of the instruction memory view looks its label up, and every PC-relative word looks up or
// generates the label of its target, so lookups by address and by name go through hash maps: showing
// or saving a whole code memory costs time in proportion to its size.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

namespace dravik {

// One label.
struct TLab {
    std::string Name;
    std::int32_t Address = 0;
};

// Where a generated label is shown: the instruction memory view puts it in the label column of the
// row of its address.
class TLabelView {
public:
    virtual ~TLabelView() = default;
    virtual void ShowGeneratedLabel(std::int32_t address, const std::string& name) = 0;
};

class TLabels {
public:
    // Removes every label; the counter of generated names keeps its value.
    void Clear();
    // The name of the label at the address; empty when there is none.
    const std::string& NameAt(std::int32_t address) const;
    // The address of the first label (in insertion order) whose name matches; -1 when none.
    std::int32_t AddressOf(const std::string& name) const;
    // Appends the label unless a label has the same name or the same address; returns whether it did.
    bool Add(std::int32_t address, const std::string& name);
    // Gives the address this name: renames the label at the address or appends a new one. Returns
    // whether a label at another address already has the same name (it is set all the same).
    bool SetLabel(std::int32_t address, const std::string& name);
    // Removes the label at the address, if any.
    void Remove(std::int32_t address);
    // Gives an address without a label a new name "label<n>" and tells the view to show it; an address
    // that already has a label keeps it, and its name is returned.
    std::string GenerateLabel(std::int32_t address);

    // The view told of generated labels; none by default (not owned).
    void SetView(TLabelView* view) { view_ = view; }

    std::size_t Count() const { return labels_.size(); }
    // The label at the index in insertion order; walks the table, for listings and tests.
    const TLab& Label(std::size_t index) const;

private:
    struct TEntry {
        TLab Label;
        std::uint64_t Order; // insertion order: a rename keeps it
    };
    using TEntries = std::list<TEntry>;

    void Append(std::int32_t address, const std::string& name);
    void Unname(const TEntry& entry);

    TEntries labels_;                                                // in insertion order
    std::unordered_map<std::int32_t, TEntries::iterator> byAddress_; // every label
    // Name keys (NameKey) to the labels of that name, in insertion order: a duplicate name can only
    // come from SetLabel, so almost every key holds one label.
    std::unordered_map<std::string, std::map<std::uint64_t, std::int32_t>> byName_;
    std::uint64_t order_ = 0;
    std::uint32_t counter_ = 0;
    TLabelView* view_ = nullptr;
};

} // namespace dravik
