/*
 * Converts between doubles and fixed-notation text in one of two ways, chosen when compiling.
 * Where the library has floating-point to_chars, that and from_chars do the work; elsewhere strtod
 * and snprintf are held to the same notation.
 */
#include "platform/numbers.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace platform {

#if defined(__cpp_lib_to_chars)

std::optional<double> ParseDouble(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // from_chars stops quietly at the first character it can't use, so "12x" is refused only by
    // the end test.
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string ShortestFixed(double value) {
    // Room for the longest results: 309 digits before the point, or some 324 after it.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string FixedDigits(double value, int decimals) {
    char buffer[700];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

#else

// strtod takes more than from_chars does; what it would take beyond is refused first.
std::optional<double> ParseDouble(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || (text[i] == '-' && i == 0))) return std::nullopt;
    // strtod needs a terminating zero, which a string_view need not have.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success.
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // Catches what the character test lets through, such as "1.2.3" or a lone "-".
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
    return value;
}

std::string ShortestFixed(double value) {
    char buffer[400];
    for (int decimals = 0; decimals < 340; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        // Stops at the first count of decimals that reads back equal: 0.1 fails as "0" and passes
        // as "0.1".
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

// printf's digits are exact in glibc and musl alike.
std::string FixedDigits(double value, int decimals) {
    char buffer[700];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

#endif

}  // namespace platform
