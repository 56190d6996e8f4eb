// Typed text either is no number or becomes a Real6 whose text reads back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tables/real6.h"

using namespace tables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = ParseDecimal(text);
    if (!value) return 0;
    if (!std::isfinite(*value)) std::abort();
    const double stored = Real6ToDouble(DoubleToReal6(*value));
    if (std::fabs(stored) > kReal6Largest) std::abort();
    if (!ParseDecimal(FormatFixed(stored, 0, 1))) std::abort();
    return 0;
}
