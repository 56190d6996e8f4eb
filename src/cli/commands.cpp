/*
 * Dispatches the command line to a tool and writes the usage and the manual page. The kTools list
 * serves all three, so a tool entered there can be run and is described in both texts. RunTool
 * answers the program's own options first, then finds the tool by name, has its arguments parsed
 * and calls its function through the Tool declaration. The ways to start without a tool are
 * described by kForms, which affects the texts alone.
 */
#include "cli/commands.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <span>

#include "cli/tool.h"

namespace cli {

namespace {

#ifdef __EMSCRIPTEN__
// The count must match the list: a larger one would compile, but leave null pointers at the end
// that FindTool would follow.
constexpr std::array<const Tool*, 6> kTools = {&kDumpTool, &kLoadTool, &kCheckTool, &kRunTool, &kCompareTool, &kDiffTool};
#else
constexpr std::array<const Tool*, 7> kTools = {&kDumpTool,    &kLoadTool, &kCheckTool, &kRunTool,
                                               &kCompareTool, &kDiffTool, &kBoardTool};
#endif

const Tool* FindTool(std::string_view name) {
    for (const Tool* tool : kTools)
        if (tool->info.name == name) return tool;
    return nullptr;
}

}  // namespace

namespace {

// The program's ways to start besides its tools, for the usage and the manual alike.
struct Form {
    // Empty for the bare command, in which case no space or line is added for it.
    std::string_view synopsis;  // after "dronvik"
    std::string_view meaning;
};
constexpr Form kForms[] = {
    {"", "the workbench in a window"},
    {"--headless --script FILE [--realtime]", "the workbench run by a script (docs/script.md)"},
    {"serve [OPTION]...", "the class server (docs/serve.md)"},
    {"COMMAND [OPTION]... OPERAND...", "a tool for tables:"},
};
constexpr std::string_view kInformation = "--help | -h | --version";

// The usage's left column ends here; a longer left part has its meaning on the next line.
constexpr std::size_t kMeaningColumn = 49;

// Text as roff prints it: a backslash and each hyphen of an option escaped, no line that
// starts as a request.
std::string Roff(std::string_view text) {
    // "--json" becomes "\-\-json", so that roff prints plain hyphens, which can be copied and
    // searched for.
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // roff takes a dot or an apostrophe at the start of a line for a request; "\&" prints nothing
    // but moves it off the start. Only the start of the text is looked at, so a text must be a
    // single line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::string ProgramUsage() {
    std::string text;
    for (const Form& form : kForms) {
        // Both beginnings are 14 characters long, so the forms line up; an empty text marks the
        // first one.
        std::string left = (text.empty() ? "usage: dronvik" : "       dronvik");
        if (!form.synopsis.empty()) left += ' ' + std::string(form.synopsis);
        // Two spaces at least must remain before the meaning. The serve form is 32 characters and
        // is padded to 49; the headless one is 52, so its meaning goes on a line of its own.
        if (left.size() + 2 <= kMeaningColumn) left.resize(kMeaningColumn, ' ');
        else left += '\n' + std::string(kMeaningColumn, ' ');
        text += left + std::string(form.meaning) + '\n';
    }
    for (const Tool* tool : kTools) {
        std::string left = "         " + std::string(tool->info.name) + ' ' + std::string(tool->info.operands);
        // A long tool line is not broken: its summary just starts two spaces after it, further
        // right than the others.
        left.resize(std::max<std::size_t>(left.size() + 2, kMeaningColumn), ' ');
        text += left + std::string(tool->info.summary) + '\n';
    }
    text += "       dronvik " + std::string(kInformation) + "\n"
            "'dronvik COMMAND --help' shows the options of a tool.\n"
            "DRONVIK_CARD chooses the card: sim (default), ports (the real card), board (the first\n"
            "USB board found) or board:DEVICE (docs/board.md).\n";
    return text;
}

std::string ManualPage() {
    std::string page = ".TH DRONVIK 1 \"\" \"dronvik " DRONVIK_VERSION "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "dronvik \\- workbench for teaching sequence control on a PC I/O interface card\n"
                       ".SH SYNOPSIS\n";
    for (const Form& form : kForms) page += ".B dronvik\n" + (form.synopsis.empty() ? "" : Roff(form.synopsis) + "\n") + ".br\n";
    page += ".B dronvik\n" + Roff(kInformation) + "\n"
            ".SH DESCRIPTION\n";
    for (const Form& form : kForms) {
        // .TP takes the next line as the tag and sets what follows indented below it, so each
        // entry must be exactly in this order.
        page += ".TP\n.B dronvik" + (form.synopsis.empty() ? "" : " " + Roff(form.synopsis)) + "\n";
        page += Roff(form.meaning) + "\n";
    }
    page += ".SH COMMANDS\n";
    for (const Tool* tool : kTools) {
        page += ".TP\n.B " + Roff(tool->info.name) + " " + Roff(tool->info.operands) + "\n" + Roff(tool->info.summary) + "\n";
        if (tool->info.options.empty()) continue;
        // .RS and .RE indent the options below their tool and must stay paired; a tool without
        // options has skipped both.
        page += ".RS\n";
        for (const OptionInfo& option : tool->info.options) {
            page += ".TP\n.B " + Roff(option.name) + (option.value.empty() ? "" : " " + Roff(option.value)) + "\n";
            page += Roff(option.help) + "\n";
        }
        page += ".RE\n";
    }
    page += ".TP\n.B " + Roff(kInformation) + "\n"
            "the usage above, or the program's version; \\fBdronvik\\fP \\fICOMMAND\\fP \\fB\\-\\-help\\fP the options of a tool\n"
            ".SH SEE ALSO\n"
            "The README and the documents named above, in /usr/share/doc/dronvik: docs/script.md,\n"
            "docs/tools.md, docs/tabletext.md, docs/cardtrace.md and the others.\n";
    return page;
}

bool IsToolArgument(std::string_view first) {
    return first == "--help" || first == "-h" || first == "--version" || FindTool(first) != nullptr;
}

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A missing or unknown command is an error, so the usage goes to err here, but to out when it
    // was asked for.
    if (args.empty() || !IsToolArgument(args[0])) {
        err << ProgramUsage();
        return kUnusable;
    }
    if (args[0] == "--version") {
        out << "dronvik " << DRONVIK_VERSION << '\n';
        return kClean;
    }
    const Tool* tool = FindTool(args[0]);
    // The name passed IsToolArgument and is not --version, so no tool found means --help or -h.
    if (!tool) {
        out << ProgramUsage();
        return kClean;
    }
    const auto given = ParseInvocation(tool->info, std::span(args).subspan(1), err);
    if (!given) return kUnusable;
    // Help is answered before the tool is called, so a tool's function needs no case for it.
    if (given->help) {
        out << ToolUsage(tool->info);
        return kClean;
    }
    return tool->run(*tool, *given, out, err);
}

}  // namespace cli
