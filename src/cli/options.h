#pragma once
// The command line of a tool, checked against what the tool declares: its operands and
// its options. The usage text is made from the same declaration, so it lists every option.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

struct OptionInfo {
    std::string_view name;   // "--for"
    std::string_view value;  // "SECONDS"; empty for an option that takes none
    std::string_view help;
};

struct ToolInfo {
    std::string_view name;      // "run"
    std::string_view operands;  // "FILE", as the usage shows them
    std::size_t minOperands, maxOperands;
    std::string_view summary;   // one line
    std::span<const OptionInfo> options;
};

// What a tool was given. Options not given have no value; Value gives a repeated one's
// last, Values every one in order.
class Invocation {
public:
    std::vector<std::string> operands;
    bool help = false;  // --help or -h: the tool shows its usage and does nothing else

    bool Has(std::string_view option) const { return Value(option) != nullptr; }
    const std::string* Value(std::string_view option) const;
    std::vector<std::string> Values(std::string_view option) const;
    void Set(std::string_view option, std::string value);

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

// "--name VALUE", "--name=VALUE", "--" ending the options. An unknown option, a missing
// value or a wrong number of operands is said on `err` (with a hint at --help).
std::optional<Invocation> ParseInvocation(const ToolInfo& tool, std::span<const std::string> args, std::ostream& err);

// "usage: dronvik run FILE [OPTION]..." and a line per option.
std::string ToolUsage(const ToolInfo& tool);

// The start of every message of a tool: "dronvik run: ".
std::string Prefix(const ToolInfo& tool);

// Option values. Each returns nullopt after saying on `err` what is wrong, with the
// valid range; an option not given leaves `fallback`.
struct NumberRange {
    double min, max;
    std::string_view unit;  // "s", "V"
};
std::optional<double> NumberOption(const ToolInfo& tool, const Invocation& given, std::string_view option,
                                   NumberRange range, double fallback, std::ostream& err);
// Two hex digits at most, "0x" allowed in front: bit k-1 = input k.
std::optional<std::uint8_t> InputsOption(const ToolInfo& tool, const Invocation& given, std::string_view option,
                                         std::uint8_t fallback, std::ostream& err);

// A decimal number with an optional sign and exponent, as a user writes one ("5", "-0.5",
// "1.25", "1e6"); never an infinity or NaN.
std::optional<double> ParseNumber(std::string_view text);
// Two hex digits at most, "0x" allowed in front.
std::optional<std::uint8_t> ParseInputs(std::string_view text);

// A text without the UTF-8 byte-order mark that Windows editors put in front.
std::string_view WithoutByteOrderMark(std::string_view text);

}  // namespace cli
