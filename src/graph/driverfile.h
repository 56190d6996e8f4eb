#pragma once
// The graphics driver files ("EGAVGA.BGI", "HERC.BGI"): which drivers and modes a file
// serves. Our own small format, described in docs/driverfile.md.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace graph {

struct DriverMode {
    std::uint8_t driver = 0;  // VGA, EGA, HercMono, ...
    std::uint8_t mode = 0;
    std::uint16_t width = 0, height = 0;
    std::uint16_t colors = 0;
    bool operator==(const DriverMode&) const = default;
};

struct DriverFile {
    std::string name;  // at most 8 characters
    std::vector<DriverMode> modes;
    bool operator==(const DriverFile&) const = default;
};

inline constexpr std::uint16_t kDriverFileVersion = 1;
// Far above any real file; a longer file is not a driver.
inline constexpr std::size_t kDriverFileMaxSize = 1024;

std::vector<std::uint8_t> EncodeDriverFile(const DriverFile& file);
// Nothing when the bytes are not a sound driver file of this version.
std::optional<DriverFile> DecodeDriverFile(const std::vector<std::uint8_t>& bytes);

// The files the program installs: EGAVGA.BGI and HERC.BGI.
const DriverFile& EgaVgaDriver();
const DriverFile& HercDriver();

}  // namespace graph
