#include "isa/Labels.h"

#include "isa/Configuration.h"

#include <algorithm>

namespace dravik {

std::vector<TLab>::iterator TLabels::FindAddress(std::int32_t address) {
    return std::find_if(labels_.begin(), labels_.end(), [&](const TLab& l) { return l.Address == address; });
}

std::vector<TLab>::const_iterator TLabels::FindAddress(std::int32_t address) const {
    return std::find_if(labels_.begin(), labels_.end(), [&](const TLab& l) { return l.Address == address; });
}

std::string TLabels::NameAt(std::int32_t address) const {
    const auto it = FindAddress(address);
    return it != labels_.end() ? it->Name : std::string();
}

std::int32_t TLabels::AddressOf(const std::string& name) const {
    for (const TLab& label : labels_)
        if (SameName(label.Name, name)) return label.Address;
    return -1;
}

bool TLabels::Add(std::int32_t address, const std::string& name) {
    for (const TLab& label : labels_)
        if (label.Address == address || SameName(label.Name, name)) return false;
    labels_.push_back({name, address});
    return true;
}

bool TLabels::SetLabel(std::int32_t address, const std::string& name) {
    const bool duplicate = std::any_of(labels_.begin(), labels_.end(), [&](const TLab& l) {
        return l.Address != address && SameName(l.Name, name);
    });
    const auto it = FindAddress(address);
    if (it != labels_.end())
        it->Name = name;
    else
        labels_.push_back({name, address});
    return duplicate;
}

void TLabels::Remove(std::int32_t address) {
    const auto it = FindAddress(address);
    if (it != labels_.end()) labels_.erase(it);
}

std::string TLabels::GenerateLabel(std::int32_t address) {
    const auto it = FindAddress(address);
    if (it != labels_.end()) return it->Name;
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
