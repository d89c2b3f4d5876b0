/*
 * Connects the stall controls and the nullifier to their inputs by position, using the wiring
 * checks shared with the other control components.
 */
#include "pipe/Hazards.h"

namespace dravik {

void TWBStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 2);
    wb_ = RequireStatusView(inputs[0]);
    busy_ = inputs[1];
}

void TMemStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 3);
    wbStall_ = inputs[0];
    mem_ = RequireStatusView(inputs[1]);
    busy_ = inputs[2];
}

void TEX2MemStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 3);
    // The stall controls are plain sources, checked for null but not for kind, so exchanging two
    // of them goes unnoticed.
    exStall_ = inputs[0];
    memStall_ = inputs[1];
    cond_ = inputs[2];
}

void TEXStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 5);
    memStall_ = inputs[0];
    wbStall_ = inputs[1];
    ex_ = RequireStatusView(inputs[2]);
    mem_ = RequireStatusView(inputs[3]);
    wb_ = RequireStatusView(inputs[4]);
}

void TNullifier::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 2);
    // Any operand word source fits here; no status view is required.
    word_ = inputs[0];
    enable_ = inputs[1];
}

} // namespace dravik
