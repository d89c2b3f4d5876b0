/*
 * Keeps the labels in one list with two hash maps over it: one leads from an address to its list
 * entry, the other from a name key to the insertion orders and addresses of the labels with that
 * name. Append and Remove change all three together, and a rename through SetLabel moves the label
 * to its new key. Add refuses a taken name or address, SetLabel accepts a name used elsewhere and
 * reports it, and GenerateLabel relies on Add's refusal to find a free name.
 */
#include "isa/Labels.h"

#include "common/Errors.h"
#include "isa/Configuration.h"

#include <iterator>

namespace dravik {

void TLabels::Clear() {
    labels_.clear();
    byAddress_.clear();
    byName_.clear();
}

const std::string& TLabels::NameAt(std::int32_t address) const {
    static const std::string none;
    const auto it = byAddress_.find(address);
    return it != byAddress_.end() ? it->second->Label.Name : none;
}

std::int32_t TLabels::AddressOf(const std::string& name) const {
    const auto it = byName_.find(NameKey(name));
    // The inner map is sorted by insertion order, so its first element is the oldest label;
    // begin() is valid because Unname drops keys left without labels.
    return it != byName_.end() ? it->second.begin()->second : -1;
}

void TLabels::Append(std::int32_t address, const std::string& name) {
    const std::uint64_t order = order_++;
    labels_.push_back({{name, address}, order});
    // List iterators stay valid while other labels are added or removed, so the map can hold them.
    byAddress_.emplace(address, std::prev(labels_.end()));
    byName_[NameKey(name)].emplace(order, address);
}

void TLabels::Unname(const TEntry& entry) {
    const auto it = byName_.find(NameKey(entry.Label.Name));
    if (it == byName_.end()) return;
    it->second.erase(entry.Order);
    if (it->second.empty()) byName_.erase(it);
}

bool TLabels::Add(std::int32_t address, const std::string& name) {
    if (byAddress_.contains(address) || byName_.contains(NameKey(name))) return false;
    Append(address, name);
    return true;
}

bool TLabels::SetLabel(std::int32_t address, const std::string& name) {
    const std::string key = NameKey(name);
    const auto named = byName_.find(key);
    const auto at = byAddress_.find(address);
    // Another label has the name when the name's labels are more than the one at this address.
    bool duplicate = false;
    // Settled before the table changes, while the old name is still indexed. Renaming address 8
    // from "a" to "A" finds only its own order, so it is no duplicate; if address 4 also had "a",
    // it would be one.
    if (named != byName_.end())
        duplicate =
            at == byAddress_.end() || named->second.size() > 1 || !named->second.contains(at->second->Order);
    if (at == byAddress_.end()) {
        Append(address, name);
    } else {
        TEntry& entry = *at->second;
        // Must come before the new name is stored, since Unname finds the key from the entry's
        // current name.
        Unname(entry);
        entry.Label.Name = name;
        byName_[key].emplace(entry.Order, address);
    }
    return duplicate;
}

void TLabels::Remove(std::int32_t address) {
    const auto at = byAddress_.find(address);
    if (at == byAddress_.end()) return;
    // Unname reads the entry, so it has to run before the list erases it.
    Unname(*at->second);
    labels_.erase(at->second);
    byAddress_.erase(at);
}

const TLab& TLabels::Label(std::size_t index) const {
    if (index >= labels_.size()) throw EDravikError("TLabels.Label: index out of range");
    return std::next(labels_.begin(), static_cast<std::ptrdiff_t>(index))->Label;
}

std::string TLabels::GenerateLabel(std::int32_t address) {
    const auto at = byAddress_.find(address);
    if (at != byAddress_.end()) return at->second->Label.Name;
    // The address is free, so Add refuses only taken names: the loop ends after at most one try more
    // than there are labels.
    std::string name;
    do {
        ++counter_;
        name = "label" + std::to_string(counter_);
    } while (!Add(address, name));
    if (view_ != nullptr) view_->ShowGeneratedLabel(address, name);
    return name;
}

} // namespace dravik
