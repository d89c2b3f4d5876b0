#include "engine/DataSource.h"

#include "common/Conversions.h"
#include "common/Errors.h"
#include "engine/TrackBuffer.h"

namespace dravik {

void TDataSource::ConnectInputs(std::span<TDataSource* const>) {
    throw EDravikError("TDataSource.Connect called");
}

TValue TDataSource::ReadValue() {
    throw EDravikError("TDataSource.Value called");
}

TValue TDataSource::GetValue() {
    throw EDravikError("TCombiSource.GetValue called");
}

std::string TDataSource::ValueText() {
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

void TSeqSource::Record(TValue first, TValue second) {
    if (ctx_->Recording) ctx_->History->AddChange(this, first, second);
}

} // namespace dravik
