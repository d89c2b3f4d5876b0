/*
 * Implements the read-mode switch behind the inline Value() and the base virtual methods, several
 * of which throw so that a class lacking a needed override fails when it is called.
 */
#include "engine/DataSource.h"

#include "common/Conversions.h"
#include "common/Errors.h"
#include "engine/TrackBuffer.h"

namespace dravik {

void TDataSource::ConnectInputs(std::span<TDataSource* const>) {
    // Connect has already filled inputs_ by now, so Inputs() lists them even after this throw.
    throw EDravikError("TDataSource.Connect called");
}

void TDataSource::AppendValueInputs(std::vector<const TDataSource*>& out) const {
    out.insert(out.end(), inputs_.begin(), inputs_.end());
}

const std::int32_t TDataSource::neverClock_ = TDataSource::NeverClock;

void TDataSource::SetReadMode(TReadMode mode) {
    mode_ = mode;
    switch (mode) {
    case TReadMode::Direct:
        clock_ = &stamp_;
        break;
    case TReadMode::Cached:
        clock_ = &ctx_->Cycle;
        stamp_ = 0; // a new combinational source holds 0 for cycle 0 until invalidated
        break;
    case TReadMode::Virtual:
    case TReadMode::Bank:
        // The clock reads INT32_MAX and the stamp is INT32_MIN, so the comparison in Value() fails
        // and the read goes on to ReadValue.
        clock_ = &neverClock_;
        stamp_ = NeverStamp;
        break;
    }
}

TValue TDataSource::ReadValue() {
    throw EDravikError("TDataSource.Value called");
}

TValue TDataSource::GetValue() {
    throw EDravikError("TCombiSource.GetValue called");
}

std::string TDataSource::ValueText() {
    // On a stale combinational source this runs its computation, with any error that raises.
    return HexText(static_cast<std::uint32_t>(Value()), 8);
}

void TSeqSource::RestoreState(const TIncrementalChange&) {
    throw EDravikError("TSeqSource.RestoreState called");
}

void TSeqSource::Reset() {
    throw EDravikError("TSeqSource.Reset called");
}

void TSeqSource::Evaluate() {
    throw EDravikError("TSeqSource.Evaluate called");
}

void TSeqSource::Propagate() {
    throw EDravikError("TSeqSource.Propagate called");
}

} // namespace dravik
