/*
 * Makes chosen file accesses of a DOS stream fail by returning an error code in place of the base
 * class's result. The three overrides share one counter through NextCallFails, which counts as
 * well as decides, so each asks it exactly once per call. A call that is not to fail goes on to
 * TDosStream unchanged.
 */
#include "support/faulty_stream.h"

namespace textui {

namespace {

constexpr int dosWriteFault = 0x1D;
constexpr int dosReadFault = 0x1E;

}  // namespace

TFaultyDosStream::TFaultyDosStream(std::string_view fileName, std::uint16_t mode, FaultPlan plan)
    : TDosStream(fileName, mode), plan_(plan) {}

bool TFaultyDosStream::NextCallFails() {
    ++calls_;
    if (plan_.failingCall <= 0) return false;
    // With failingCall 3, call 3 fails; calls 4, 5 and on fail too only if failLaterCalls is set.
    return calls_ == plan_.failingCall || (plan_.failLaterCalls && calls_ > plan_.failingCall);
}

int TFaultyDosStream::ReadFile(void* buffer, std::size_t count, std::size_t& bytesRead) {
    if (NextCallFails()) return dosReadFault;
    return TDosStream::ReadFile(buffer, count, bytesRead);
}

int TFaultyDosStream::SpliceFile(std::int32_t position, std::int32_t removeCount, std::string_view insert) {
    if (NextCallFails()) return dosWriteFault;  // a splice fails whole
    return TDosStream::SpliceFile(position, removeCount, insert);
}

int TFaultyDosStream::WriteFile(const void* buffer, std::size_t count) {
    if (!NextCallFails()) return TDosStream::WriteFile(buffer, count);
    // The half is rounded down: of 135 bytes, 67 are stored. The base call's own result is
    // dropped, as the fault is reported either way.
    TDosStream::WriteFile(buffer, count / 2);
    return dosWriteFault;
}

}  // namespace textui
