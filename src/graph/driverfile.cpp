/*
 * Turns a DriverFile into bytes and back, and supplies two built-in driver tables. The layout is
 * the magic, a version word, a length-prefixed name, a counted list of eight-byte mode records and
 * a CRC-32 over all bytes before it, with multi-byte values low byte first. Encoder and decoder
 * walk these fields in the same order, so a change to one needs the same change in the other.
 * Decoding yields a whole DriverFile or nullopt, never a partial one.
 */
#include "graph/driverfile.h"

#include <algorithm>
#include <array>

#include "graph/drivers.h"

namespace graph {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'D', 'R', 'O', 'N', 'B', 'G', 'I', 0x1A};
constexpr std::size_t kMaxNameLength = 8;

// CRC-32 as zip and PNG have it; computed here so that no build needs zlib for it.
std::uint32_t Checksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Reads little-endian fields and remembers whether it ran past the end.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint8_t Byte() {
        // Reading past the end yields zeros and sets a flag that stays set, so the decoder can
        // test once after the last field.
        if (pos_ >= bytes_.size()) {
            overrun_ = true;
            return 0;
        }
        return bytes_[pos_++];
    }
    std::uint16_t Word() {
        // The low byte needs its own statement: the operands of | have no fixed evaluation order,
        // so two Byte() calls in one expression could swap.
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }
    std::uint32_t Long() {
        const std::uint16_t low = Word();
        return static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(Word()) << 16;
    }
    std::size_t Position() const { return pos_; }
    bool Overrun() const { return overrun_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
    bool overrun_ = false;
};

bool Plausible(const DriverMode& mode) {
    return mode.width >= 1 && mode.width <= 1024 && mode.height >= 1 && mode.height <= 1024 &&
           mode.colors >= 2 && mode.colors <= 16;
}

}  // namespace

std::vector<std::uint8_t> EncodeDriverFile(const DriverFile& file) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    PutWord(out, kDriverFileVersion);
    // Longer names are cut to eight characters, since the decoder rejects a greater length.
    const std::size_t nameLength = std::min(file.name.size(), kMaxNameLength);
    out.push_back(static_cast<std::uint8_t>(nameLength));
    out.insert(out.end(), file.name.begin(), file.name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    out.push_back(static_cast<std::uint8_t>(file.modes.size()));
    for (const DriverMode& mode : file.modes) {
        out.push_back(mode.driver);
        out.push_back(mode.mode);
        PutWord(out, mode.width);
        PutWord(out, mode.height);
        PutWord(out, mode.colors);
    }
    // Taken before the sum itself is appended; the low word goes first, as Long() reads it.
    const std::uint32_t sum = Checksum(out.data(), out.size());
    PutWord(out, static_cast<std::uint16_t>(sum & 0xFFFF));
    PutWord(out, static_cast<std::uint16_t>(sum >> 16));
    return out;
}

std::optional<DriverFile> DecodeDriverFile(const std::vector<std::uint8_t>& bytes) {
    // The 4 is the trailing checksum. This minimum also keeps the magic comparison in bounds and
    // the subtraction for body from wrapping.
    if (bytes.size() < kMagic.size() + 4 || bytes.size() > kDriverFileMaxSize) return std::nullopt;
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::nullopt;
    const std::size_t body = bytes.size() - 4;
    Reader reader(bytes);
    for (std::size_t i = 0; i < kMagic.size(); ++i) reader.Byte();
    if (reader.Word() != kDriverFileVersion) return std::nullopt;

    DriverFile file;
    const std::uint8_t nameLength = reader.Byte();
    if (nameLength > kMaxNameLength) return std::nullopt;
    for (int i = 0; i < nameLength; ++i) file.name.push_back(static_cast<char>(reader.Byte()));
    const std::uint8_t modeCount = reader.Byte();
    for (int i = 0; i < modeCount; ++i) {
        DriverMode mode;
        mode.driver = reader.Byte();
        mode.mode = reader.Byte();
        mode.width = reader.Word();
        mode.height = reader.Word();
        mode.colors = reader.Word();
        // Zeros from an overrun fail here too, as a width of 0 is out of range, which ends the
        // loop early.
        if (!Plausible(mode)) return std::nullopt;
        file.modes.push_back(mode);
    }
    // The fields must end exactly where the checksum starts: an empty name and no modes give 8 + 2
    // + 1 + 1 = 12, the body of a 16-byte file. Test this before Long() moves the position.
    if (reader.Overrun() || reader.Position() != body) return std::nullopt;
    if (reader.Long() != Checksum(bytes.data(), body)) return std::nullopt;
    return file;
}

const DriverFile& EgaVgaDriver() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const DriverFile file{"EGAVGA",
                                 {{EGA, EGALo, 640, 200, 16},
                                  {EGA, EGAHi, 640, 350, 16},
                                  {VGA, VGALo, 640, 200, 16},
                                  {VGA, VGAMed, 640, 350, 16},
                                  {VGA, VGAHi, 640, 480, 16}}};
    return file;
}

const DriverFile& HercDriver() {
    static const DriverFile file{"HERC", {{HercMono, HercMonoHi, 720, 348, 2}}};
    return file;
}

}  // namespace graph
