#pragma once
// A table stream whose file accesses fail when a test says, for the framework's and the
// table editor's tests of failed reads and writes.
#include <cstdint>
#include <string_view>

#include "textui/stream.h"

namespace textui {

// Which file access of a stream fails: reads, writes and splices counted together from 1.
// A failing write stores its first half, as a disk that fills up mid-record does; the
// stream then puts the file back.
struct FaultPlan {
    int failingCall = 0;  // 0: none
    bool failLaterCalls = false;
};

// A TDosStream whose file accesses fail as its plan says (DOS errors 0x1E read fault, 0x1D write fault).
class TFaultyDosStream : public TDosStream {
public:
    TFaultyDosStream(std::string_view fileName, std::uint16_t mode, FaultPlan plan);
    int CallsMade() const { return calls_; }

protected:
    int ReadFile(void* buffer, std::size_t count, std::size_t& bytesRead) override;
    int WriteFile(const void* buffer, std::size_t count) override;
    int SpliceFile(std::int32_t position, std::int32_t removeCount, std::string_view insert) override;

private:
    bool NextCallFails();
    FaultPlan plan_;
    int calls_ = 0;
};

}  // namespace textui
