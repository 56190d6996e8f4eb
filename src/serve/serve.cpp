/*
 * Runs the class server from its command line to its end. RunServe reads the options, opens the
 * database and then either writes a sheet of personal codes and returns, or loads the page into
 * memory, makes sure a teacher's password is stored, binds the address and serves. Each step that
 * fails writes its reason to `err` and returns kUnusable. While the server runs, the calling
 * thread is inside HttpServer::Run, a pool grades hand-ins and one more thread waits for the
 * signals that end it all. The same program, started with kGradeChild as its first argument, does
 * a grading child's work instead.
 */
#include "serve/serve.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <span>
#include <thread>

#include "app/firststart.h"
#include "cli/options.h"
#include "cli/tool.h"
#include "cli/tablefiles.h"
#include "serve/api.h"
#include "serve/codesheet.h"
#include "serve/database.h"
#include "serve/grading.h"
#include "serve/http.h"
#include "serve/secrets.h"

namespace serve {

namespace {

namespace fs = std::filesystem;

constexpr cli::OptionInfo kServeOptions[] = {
    {"--data", "DIR", "the class data (dronvik.db) in DIR (the user's data folder if not given)"},
    {"--port", "PORT", "listen on PORT (8080 if not given; 0: any free port)"},
    {"--bind", "ADDRESS", "listen on ADDRESS only (all of this PC's addresses if not given)"},
    {"--page", "DIR", "serve the page built into DIR by scripts/web.sh (the installed page if not given)"},
    {"--cert", "FILE", "serve over TLS with this certificate (PEM), with --key"},
    {"--key", "FILE", "the certificate's private key (PEM)"},
    {"--graders", "N", "grade N hand-ins at once (4 if not given)"},
    {"--grade-limit", "SECONDS", "cut a grading run after SECONDS (20 if not given)"},
    {"--codes", "N", "add N personal codes to the class --class, write their sheet (--sheet) and end"},
    {"--class", "CODE", "the class of --codes"},
    {"--sheet", "FILE", "the sheet of --codes as PNG (CODE-codes.png if not given)"},
};
constexpr cli::ToolInfo kServe{"serve", "", 0, 0, "serves the page to a class, takes its hand-ins and grades them",
                               kServeOptions};

// The page's files are those of its folder that a browser loads: read once at start and
// served from memory by name, so no request ever reaches the file system.
bool IsPageFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".html" || extension == ".js" || extension == ".wasm" || extension == ".data";
}

// An XDG_DATA_HOME that is unset, empty or relative is passed over, then HOME is tried, then the
// current folder. With XDG_DATA_HOME=/srv/data the result is /srv/data/dronvik.
fs::path UserDataDir() {
    if (const char* dir = std::getenv("XDG_DATA_HOME"); dir && *dir == '/') return fs::path(dir) / "dronvik";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "dronvik";
    return fs::current_path() / "dronvik-data";
}

// Reads the folder's own files, not those of subfolders. One page file that cannot be read fails
// the whole page, with the reason in `problem`; files of other kinds are skipped.
std::optional<PageFiles> ReadPage(const fs::path& folder, std::string& problem) {
    PageFiles page;
    std::error_code error;
    // The error_code forms do not throw: a folder that cannot be opened ends the loop at once, and
    // the check after it reports the page as not built.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || !IsPageFile(it->path())) continue;
        auto bytes = cli::ReadWholeFile(it->path().string(), problem);
        if (!bytes) return std::nullopt;
        const std::string name = it->path().filename().string();
        // index.html is kept under the empty name, which the check below looks for.
        page[name == "index.html" ? "" : name] = std::move(*bytes);
    }
    // These two stand for a complete build: the start page and the script for handing in.
    if (!page.count("") || !page.count("handin.js")) {
        problem = folder.string() + " holds no built page (build it with scripts/web.sh and give its folder with --page)";
        return std::nullopt;
    }
    return page;
}

// A line of the terminal, not shown as it is typed when it is a terminal.
std::string ReadSecretLine(std::istream& in, bool terminal) {
    termios saved{};
    if (terminal) {
        // The settings are saved before echo is switched off, so that the same ones can be put
        // back after the line is read.
        tcgetattr(STDIN_FILENO, &saved);
        termios hidden = saved;
        hidden.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    }
    std::string line;
    std::getline(in, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter that ended the line was not echoed either, so the cursor is moved on here.
        std::cout << '\n';
    }
    return line;
}

// At the first start the teacher chooses the password: typed twice at a terminal, else
// the first line of standard input.
bool EnsurePassword(Database& database, std::istream& in, std::ostream& out, std::ostream& err) {
    // A stored password is kept and nothing is asked, so later starts need no input.
    if (database.Setting("teacher_password")) return true;
    // Both have to hold: `in` may be another stream than std::cin, and std::cin may be a pipe or a
    // file. Echo and prompts make sense only at a real terminal.
    const bool terminal = &in == &std::cin && isatty(STDIN_FILENO);
    for (;;) {
        if (terminal) out << "The teacher's password for this class server (at least 8 characters): " << std::flush;
        const std::string password = ReadSecretLine(in, terminal);
        // The input ended with nothing read; without this return a terminal at its end would be
        // asked forever. A last line without a newline still counts, since getline fails only when
        // it reads no character.
        if (!in && password.empty()) {
            err << cli::Prefix(kServe) << "no teacher's password was given\n";
            return false;
        }
        if (password.size() < 8) {
            err << cli::Prefix(kServe) << "the password needs at least 8 characters\n";
            // A pipe gets one try, as nobody is there to correct it; at a terminal the question is
            // asked again.
            if (!terminal) return false;
            continue;
        }
        if (terminal) {
            out << "Once more: " << std::flush;
            // When the two differ, the loop starts over from the first question, so a mistyped
            // first entry can be corrected too.
            if (ReadSecretLine(in, terminal) != password) {
                err << cli::Prefix(kServe) << "the two differ\n";
                continue;
            }
        }
        const auto hash = HashPassword(password);
        if (!hash) {
            err << cli::Prefix(kServe) << "not enough memory to hash the password\n";
            return false;
        }
        // Only the hash goes into the database, never the password itself.
        database.SetSetting("teacher_password", *hash);
        return true;
    }
}

// The addresses students can open: the bound one, or each IPv4 address of this PC's
// network cards (not the loopback) when bound to all.
std::vector<std::string> Addresses(const std::string& bind) {
    if (bind != "0.0.0.0") return {bind};
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // getifaddrs also lists interfaces without an address, whose ifa_addr is null, and
            // entries of other families, which must not be read as a sockaddr_in.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN];
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) && std::string(text) != "127.0.0.1")
                found.push_back(text);
        }
        freeifaddrs(list);
    }
    // The result is never empty, so RunServe may take front() from it. A PC without a network
    // still gets an address that works on the PC itself.
    if (found.empty()) found.push_back("127.0.0.1");
    return found;
}

// A number option that must be whole. NumberOption gives a double within `range` or the fallback;
// 80.5 for --port lies within 0 to 65535 and is refused here. An empty result means the command
// has to end.
std::optional<int> WholeOption(const cli::Invocation& given, std::string_view option, cli::NumberRange range,
                               int fallback, std::ostream& err) {
    const auto value = cli::NumberOption(kServe, given, option, range, fallback, err);
    if (!value) return std::nullopt;
    if (*value != static_cast<int>(*value)) {
        err << cli::Prefix(kServe) << option << ": not a whole number\n";
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Adds `count` new codes to the class, then draws the sheet from what CodesOf returns for the
// class rather than from the new codes alone. The codes are stored before the file is written, so
// they stay in the database when writing the sheet fails.
int WriteCodes(Database& database, const cli::Invocation& given, int count, const std::string& url, std::ostream& out,
               std::ostream& err) {
    const std::string* code = given.Value("--class");
    // A missing --class and a code that no class has end in the same message.
    const auto classInfo = code ? database.ClassByCode(*code) : std::nullopt;
    if (!classInfo) {
        err << cli::Prefix(kServe) << "--codes needs --class with the code of a class the teacher made\n";
        return cli::kUnusable;
    }
    std::vector<std::string> codes;
    for (int i = 0; i < count; ++i) codes.push_back(RandomCode(8));
    if (!database.AddCodes(classInfo->id, codes)) {
        err << cli::Prefix(kServe) << "a new code was taken already; try again\n";
        return cli::kUnusable;
    }
    // Without --sheet the file is named after the class code and goes to the current folder: class
    // AB12 gives AB12-codes.png.
    const std::string sheet = given.Has("--sheet") ? *given.Value("--sheet") : classInfo->code + "-codes.png";
    std::string problem;
    if (!cli::WriteWholeFile(sheet, CodesSheetPng(*classInfo, database.CodesOf(classInfo->id), url), problem)) {
        err << cli::Prefix(kServe) << problem << '\n';
        return cli::kUnusable;
    }
    out << "the class's codes are on " << sheet << '\n';
    return cli::kClean;
}

}  // namespace

int RunServe(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Looked at before the options are parsed, since a grading child has arguments of its own that
    // kServeOptions does not list.
    if (!args.empty() && args[0] == kGradeChild) return GradeChild(std::span(args).subspan(1), out);
    const auto given = cli::ParseInvocation(kServe, std::span(args), err);
    if (!given) return cli::kUnusable;
    if (given->help) {
        out << cli::ToolUsage(kServe);
        return cli::kClean;
    }
    // Each option is read only when the one before it was good, so the first bad one stops the
    // rest, and `codes` is empty if any of the four failed. One check then covers them all.
    const auto port = WholeOption(*given, "--port", {0, 65535, ""}, 8080, err);
    const auto graders = port ? WholeOption(*given, "--graders", {1, 64, ""}, 4, err) : std::nullopt;
    const auto limit = graders ? cli::NumberOption(kServe, *given, "--grade-limit", {0.1, 3600, "s"}, 20, err) : std::nullopt;
    // The fallback 0 lies outside the allowed 1 to 500, so 0 can only mean that --codes was not
    // given.
    const auto codes = limit ? WholeOption(*given, "--codes", {1, 500, ""}, 0, err) : std::nullopt;
    if (!codes) return cli::kUnusable;
    if (given->Has("--cert") != given->Has("--key")) {
        err << cli::Prefix(kServe) << "--cert and --key come together\n";
        return cli::kUnusable;
    }
    // Comes before any use of random codes or password hashing, which both the --codes path and
    // the server's start need.
    if (!InitSecrets()) {
        err << cli::Prefix(kServe) << "libsodium cannot start\n";
        return cli::kUnusable;
    }
    const fs::path data = given->Has("--data") ? fs::path(*given->Value("--data")) : UserDataDir();
    std::error_code ec;
    fs::create_directories(data, ec);
    std::string problem;
    auto database = Database::Open((data / "dronvik.db").string(), problem);
    if (!database) {
        err << cli::Prefix(kServe) << problem << '\n';
        return cli::kUnusable;
    }
    const Listening listening{given->Has("--bind") ? *given->Value("--bind") : "0.0.0.0", *port,
                              given->Has("--cert") ? *given->Value("--cert") : "",
                              given->Has("--key") ? *given->Value("--key") : ""};
    const std::string scheme = listening.certFile.empty() ? "http://" : "https://";
    const std::vector<std::string> addresses = Addresses(listening.bind);
    // The port is a parameter because the one asked for and the one bound can differ: --port 0
    // takes any free port.
    const auto urlOf = [&](const std::string& address, int actualPort) {
        return scheme + address + ":" + std::to_string(actualPort) + "/";
    };
    // Ends here, before the page, the password and the port are needed, so codes can be added
    // without a built page.
    if (*codes > 0) return WriteCodes(*database, *given, *codes, urlOf(addresses.front(), *port), out, err);

    const fs::path pageDir = given->Has("--page") ? fs::path(*given->Value("--page")) : app::InstalledDataDir() / "page";
    auto page = ReadPage(pageDir, problem);
    if (!page) {
        err << cli::Prefix(kServe) << problem << '\n';
        return cli::kUnusable;
    }
    // Asked while SIGINT still has its usual effect, so Ctrl-C ends the program at the password
    // prompt.
    if (!EnsurePassword(*database, in, out, err)) return cli::kUnusable;

    // SIGTERM and SIGINT go to one thread that stops the server; every other thread,
    // the graders' children too, has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A new thread inherits the mask of the thread that starts it, so this has to come before the
    // threads of the server, the pool and the stopper. sigwait also needs the signals blocked, or
    // they would end the process instead.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto server = HttpServer::Bind(listening, problem);
    if (!server) {
        err << cli::Prefix(kServe) << problem << '\n';
        return cli::kUnusable;
    }
    // Port() gives the port really bound, so the printed links hold with --port 0 too.
    const std::string url = urlOf(addresses.front(), server->Port());
    // Whole milliseconds: the smallest limit, 0.1 s, becomes 100 and the default 20 s becomes
    // 20000.
    const std::chrono::milliseconds gradeLimit(static_cast<long>(*limit * 1000));
    // The pool and the Api refer to the database and the Api to the pool. Locals are destroyed in
    // reverse order, so each goes before what it uses; keep this order of declarations.
    // /proc/self/exe is this same program, whose first lines of RunServe take the child's work.
    GradingPool grading(*database, *graders, {"/proc/self/exe", gradeLimit});
    ApiSettings settings;
    settings.reports = {"/proc/self/exe", gradeLimit * 10};  // a class's worth of gradings
    // Browsers send a secure cookie back over TLS only, so it is set just when a certificate is
    // given; over plain HTTP to another PC the login would not hold.
    settings.secureCookies = !listening.certFile.empty();
    settings.publicUrl = url;
    Api api(*database, &grading, std::move(*page), settings);
    out << TerminalQr(url);
    for (const std::string& address : addresses) out << "students: " << urlOf(address, server->Port()) << '\n';
    out << "teacher:  " << url << "teacher\n"
        << "data:     " << (data / "dronvik.db").string() << '\n'
        << "Ctrl-C ends the server.\n"
        << std::flush;

    std::promise<void> served;
    // Waits for a signal, then repeats Stop every 100 ms until `served` is set, which happens once
    // Run has returned.
    std::thread stopper([&, ended = served.get_future()] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // A stop that came before the server listened is given again.
        do server->Stop();
        while (ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    });
    server->Run(api);
    // Set before the stopper is woken: its loop calls Stop at least once and then finds the future
    // ready.
    served.set_value();
    // Ended by something else than a signal: the stopper is woken with one of its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread uses `server`, `stopSignals` and the promise's future, so it has to end before
    // they go; destroying a thread that was not joined would also terminate the program.
    stopper.join();
    out << "dronvik serve: ended; " << grading.Waiting() << " hand-ins wait for grading at the next start\n";
    return cli::kClean;
}

}  // namespace serve
