#pragma once
// A table file of the host read as the runners read a table, row by row, through a window
// of the file: a long table takes no more memory than a short one, and a pass costs no
// system call per row. Read-only: writes put the stream in error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hostfile.h"
#include "textui/stream.h"

namespace cli {

class TableFileStream final : public textui::TStream {
public:
    // In stInitError when the file cannot be opened.
    explicit TableFileStream(const std::string& hostPath);
    TableFileStream(const TableFileStream&) = delete;
    TableFileStream& operator=(const TableFileStream&) = delete;

    void Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Seek(std::int32_t position) override;
    std::int32_t GetPos() override;
    std::int32_t GetSize() override;
    void Truncate() override;
    void Splice(std::int32_t position, std::int32_t removeCount, std::string_view insert) override;

private:
    bool Fill(std::int64_t position);
    void RefuseWriting();

    platform::files::File file_;
    std::int64_t size_ = 0, position_ = 0;
    std::int64_t windowStart_ = 0;
    std::vector<char> window_;  // the bytes from windowStart_
};

}  // namespace cli
