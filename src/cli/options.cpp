/*
 * Sorts a tool's command line into options and operands and turns option values into numbers.
 * ParseInvocation checks the arguments against the tool's ToolInfo and stores the options in an
 * Invocation in the order given. Tools then read them with Value or Values, or through
 * NumberOption and InputsOption, which also handle defaults and errors. Where these functions take
 * an error stream, an empty result means that the message has already been written.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <system_error>

#include "platform/numbers.h"

namespace cli {

namespace {

const OptionInfo* FindOption(const ToolInfo& tool, std::string_view name) {
    const auto found = std::find_if(tool.options.begin(), tool.options.end(),
                                    [&](const OptionInfo& option) { return option.name == name; });
    return found == tool.options.end() ? nullptr : &*found;
}

// Returns an empty result so that ParseInvocation can report and leave in one statement.
std::optional<Invocation> Refuse(const ToolInfo& tool, std::ostream& err, const std::string& problem) {
    err << Prefix(tool) << problem << "\nTry 'dronvik " << tool.name << " --help'.\n";
    return std::nullopt;
}

// "1000000", not "1e+06": a range reads as the user would type it.
std::string Shown(double value) { return platform::ShortestFixed(value); }

// "1.5e3" as "1500": the exponent moves the decimal point, so that the digits read exactly
// as written. Nothing for what is no decimal number (an infinity or NaN among them).
std::optional<std::string> InFixedNotation(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find_first_of("eE");
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view power = text.substr(e + 1);
        // from_chars takes no leading plus, so "1e+3" needs it removed.
        if (power.starts_with('+')) power.remove_prefix(1);
        const auto result = std::from_chars(power.data(), power.data() + power.size(), exponent);
        // The exponent must be digits to the end. The limit of 400 lies beyond what a double can
        // hold either way, and bounds the zeros added below.
        if (power.empty() || result.ec != std::errc{} || result.ptr != power.data() + power.size() ||
            exponent < -400 || exponent > 400)
            return std::nullopt;
        text = text.substr(0, e);
    }
    const std::size_t point = text.find('.');
    std::string digits(text.substr(0, point));
    if (point != std::string_view::npos) digits += text.substr(point + 1);
    // This also refuses a second decimal point, inner signs and words such as "inf". "5." and ".5"
    // pass, a lone "." does not.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Where the point falls within digits once the exponent is applied. "1.5e3" has digits "15"
    // and 1 + 3 = 4, so two zeros follow: "1500". "1.5e-3" gives -2, so "0.0015". "12.5" gives 2
    // and stays as it is.
    const long shifted = static_cast<long>(point == std::string_view::npos ? text.size() : point) + exponent;
    std::string fixed;
    if (shifted <= 0) fixed = "0." + std::string(static_cast<std::size_t>(-shifted), '0') + digits;
    else if (static_cast<std::size_t>(shifted) >= digits.size())
        fixed = digits + std::string(static_cast<std::size_t>(shifted) - digits.size(), '0');
    else fixed = digits.substr(0, static_cast<std::size_t>(shifted)) + '.' + digits.substr(static_cast<std::size_t>(shifted));
    return negative ? '-' + fixed : fixed;
}

}  // namespace

// Searches from the back, so the last of a repeated option wins. The pointer leads into the stored
// values and may not outlive a later Set.
const std::string* Invocation::Value(std::string_view option) const {
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->first == option) return &it->second;
    return nullptr;
}

std::vector<std::string> Invocation::Values(std::string_view option) const {
    std::vector<std::string> values;
    for (const auto& [name, value] : values_)
        if (name == option) values.push_back(value);
    return values;
}

void Invocation::Set(std::string_view option, std::string value) { values_.emplace_back(option, std::move(value)); }

std::optional<Invocation> ParseInvocation(const ToolInfo& tool, std::span<const std::string> args, std::ostream& err) {
    Invocation given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is an operand. Other arguments with a leading dash, negative numbers
        // included, need "--" before them to be operands.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            given.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns before the operand count is checked, so help works without operands; a bad
        // option before it is still refused.
        if (arg == "--help" || arg == "-h") {
            given.help = true;
            return given;
        }
        // Splits at the first equals sign only, so a value may contain more of them. Without one,
        // substr takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionInfo* option = FindOption(tool, name);
        if (!option) return Refuse(tool, err, "unknown option " + name);
        if (option->value.empty()) {
            if (equals != std::string::npos) return Refuse(tool, err, name + " takes no value");
            // Stored with an empty value, so a non-null Value shows that the switch was given.
            given.Set(option->name, {});
        } else if (equals != std::string::npos) {
            given.Set(option->name, arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it starts with, so "-5" works as a value, and skips
            // it in the loop.
            given.Set(option->name, args[++i]);
        } else {
            return Refuse(tool, err, name + " needs a value: " + std::string(option->value));
        }
    }
    if (given.operands.size() < tool.minOperands)
        return Refuse(tool, err, "missing operand: " + std::string(tool.operands));
    // The index maxOperands is that of the first surplus operand, which the message names.
    if (given.operands.size() > tool.maxOperands)
        return Refuse(tool, err, "one operand too many: " + given.operands[tool.maxOperands]);
    return given;
}

std::string ToolUsage(const ToolInfo& tool) {
    std::string text = "usage: dronvik " + std::string(tool.name);
    if (!tool.operands.empty()) text += ' ' + std::string(tool.operands);
    if (!tool.options.empty()) text += " [OPTION]...";
    text += "\n" + std::string(tool.summary) + "\n";
    if (tool.options.empty()) return text;
    text += "\noptions:\n";
    for (const OptionInfo& option : tool.options) {
        std::string left = "  " + std::string(option.name);
        if (!option.value.empty()) left += ' ' + std::string(option.value);
        // Pads the help column to 26 characters, and keeps two spaces after a longer option: 30
        // characters become 32.
        left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
        text += left + std::string(option.help) + '\n';
    }
    return text;
}

std::string Prefix(const ToolInfo& tool) { return "dronvik " + std::string(tool.name) + ": "; }

// The fallback is returned as it is, without a range check; only a value the user typed is tested.
std::optional<double> NumberOption(const ToolInfo& tool, const Invocation& given, std::string_view option,
                                   NumberRange range, double fallback, std::ostream& err) {
    const std::string* text = given.Value(option);
    if (!text) return fallback;
    const auto value = ParseNumber(*text);
    if (!value) {
        err << Prefix(tool) << option << ": not a number: " << *text << '\n';
        return std::nullopt;
    }
    // Written as a negated "inside" test because NaN fails both comparisons and is thus refused
    // too.
    if (!(*value >= range.min && *value <= range.max)) {
        err << Prefix(tool) << option << ": " << *text << " is out of range: " << Shown(range.min) << " to "
            << Shown(range.max) << (range.unit.empty() ? "" : " ") << range.unit << '\n';
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint8_t> InputsOption(const ToolInfo& tool, const Invocation& given, std::string_view option,
                                         std::uint8_t fallback, std::ostream& err) {
    const std::string* text = given.Value(option);
    if (!text) return fallback;
    const auto value = ParseInputs(*text);
    if (!value) err << Prefix(tool) << option << ": not 00 to FF (hex, bit k-1 = input k): " << *text << '\n';
    return value;
}

std::optional<double> ParseNumber(std::string_view text) {
    // InFixedNotation handles a minus but not a plus, so the plus goes here.
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto fixed = InFixedNotation(text);
    return fixed ? platform::ParseDouble(*fixed) : std::nullopt;
}

// Reads hex with or without 0x: "1F" is 0x1F, inputs 1 to 5. A bare "0x" is left empty and
// refused, as are trailing characters and values above FF.
std::optional<std::uint8_t> ParseInputs(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || value > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// The result is a view into the caller's text, which must stay alive as long as it is used.
std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

}  // namespace cli
