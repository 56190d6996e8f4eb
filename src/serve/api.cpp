/*
 * Turns a request into a response: finds the caller's session from the cookie, routes by method
 * and path, and adds the cookie and common headers on the way out. A session begins with a GET of
 * /api/whoami or /teacher, whose answer carries the csrf value that later POSTs must send back.
 * Students then join and hand in tables, which are stored first and queued for grading after; the
 * teacher logs in and works on classes under /teacher. Handlers share the database, and
 * StartSession marks the Caller so that Handle knows to send a new cookie.
 */
#include "serve/api.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "cli/scenario.h"
#include "cli/tablefiles.h"
#include "serve/codesheet.h"
#include "serve/grading.h"
#include "serve/handin.h"
#include "serve/secrets.h"
#include "serve/teacherpage.h"
#include "serve/text.h"
#include "serve/zip.h"
#include "platform/cp852.h"
#include "platform/numbers.h"
#include "tables/tabletext.h"

namespace serve {

namespace {

constexpr const char* kCookie = "dronvik_session";
// The limit for ordinary bodies, and in BodyLimit also the allowance for the other fields around
// an assignment's two files.
constexpr std::size_t kMaxFormBytes = 16 * 1024;
constexpr std::size_t kMaxNameBytes = 60;

Response Answer(int status, std::string body, std::string contentType = "application/json") {
    Response response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

// Json supplies the quotes around the text, so none are written here.
Response Refusal(int status, std::string_view why) { return Answer(status, "{\"error\":" + Json(why) + "}"); }

// For the teacher's forms: a page to read, not JSON.
Response FormRefusal(int status, std::string_view why) {
    return Answer(status, RefusalPage(std::string(why)), "text/html; charset=utf-8");
}

// Status 303 makes the browser fetch the target with GET, so reloading the page that follows does
// not send the form a second time.
Response Redirect(const std::string& to) {
    Response response = Answer(303, {}, "text/plain");
    response.headers.emplace_back("Location", to);
    return response;
}

// Valid UTF-8 of 1 to 60 bytes, no control characters, not only spaces.
bool IsPersonName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; })) return false;
    // DecodeUtf8 moves `at` on by the bytes it read, so the loop has no step of its own.
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = platform::DecodeUtf8(name, at);
        // Refuses the control ranges below 0x20 and from 0x7F to 0x9F, and U+FFFD, the replacement
        // character that stands for undecodable bytes. A name that really holds U+FFFD is refused
        // with them.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD) return false;
    }
    return true;
}

// Only spaces are cut; a tab or line break stays and is left for the later checks to refuse.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast matters: toupper is undefined for a negative char, which the bytes of a UTF-8
    // letter such as č can be.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A nonce of the page's: 8 to 64 letters, digits or '-'.
bool IsNonce(std::string_view nonce) {
    return nonce.size() >= 8 && nonce.size() <= 64 &&
           std::all_of(nonce.begin(), nonce.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// Reads a row id from a form or query field; a missing, empty or non-numeric field gives nullopt,
// which callers answer like an unknown id.
std::optional<Id> IdField(const Request& request, const std::string& name) {
    // At most 18 digits pass, so the largest value is 999999999999999999, which fits in 64 bits,
    // and stoll below cannot throw. A sign or a space is refused too.
    const std::string& text = request.Field(name);
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

// Whatever has no known ending is sent as HTML, which covers the path "/" for the start page.
std::string ContentTypeOf(const std::string& path) {
    if (path.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (path.ends_with(".wasm")) return "application/wasm";
    if (path.ends_with(".data")) return "application/octet-stream";
    return "text/html; charset=utf-8";
}

// The class name is empty if the class is not found, and `assignment` is null while the class has
// no active one, so the page can tell the two states apart.
std::string StudentJson(Database& database, const Student& student) {
    const auto classInfo = database.ClassById(student.classId);
    const auto assignment = database.ActiveAssignment(student.classId);
    std::string json = "{\"name\":" + Json(student.name) + ",\"class\":" + Json(classInfo ? classInfo->name : "") +
                       ",\"assignment\":";
    json += assignment ? "{\"title\":" + Json(assignment->title) + "}" : "null";
    return json + "}";
}

}  // namespace

const std::string& Request::Field(const std::string& name) const {
    // The shared empty string lets Field return a reference even for a missing field. A missing
    // field and an empty one therefore look the same to callers.
    static const std::string none;
    const auto found = fields.find(name);
    return found == fields.end() ? none : found->second;
}

// Takes the header apart at each ';' and returns the first value whose name matches exactly. With
// "a=1; b=2" and the name "b", the first round drops "a=1;", the second trims the space and
// returns "2". A missing name gives an empty string.
std::string CookieValue(const std::string& header, const std::string& name) {
    std::string_view rest = header;
    while (!rest.empty()) {
        // Without a further ';' find returns npos, and min turns that into the rest of the header;
        // the next min keeps remove_prefix from running past the end on that last pair.
        const std::size_t end = std::min(rest.find(';'), rest.size());
        std::string_view pair = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) return std::string(pair.substr(equals + 1));
    }
    return {};
}

// `grading` may be null: hand-ins are then stored but not queued. The three limiters are separate:
// hand-ins are counted by student, requests and login tries by address.
Api::Api(Database& database, GradingPool* grading, PageFiles page, const ApiSettings& settings)
    : database_(database),
      grading_(grading),
      page_(std::move(page)),
      secureCookies_(settings.secureCookies),
      publicUrl_(settings.publicUrl),
      reports_(settings.reports),
      handIns_(settings.limits.handInBurst, settings.limits.handInEvery),
      addresses_(settings.limits.addressBurst, settings.limits.addressEvery),
      logins_(settings.limits.loginBurst, settings.limits.loginEvery) {}

// Route compares the body with this before any handler sees it. Paths that carry no file get the
// small form limit.
std::size_t Api::BodyLimit(const std::string& path) {
    if (path == "/api/handin") return kMaxTableBytes;
    // The reference and the scenario, with the form around them.
    if (path == "/teacher/assignment") return 2 * kMaxTableBytes + kMaxFormBytes;
    return kMaxFormBytes;
}

// The database is asked by the token's hash, never by the token itself. A caller without a usable
// cookie comes back with an empty session and an empty tokenHash.
Api::Caller Api::Identify(const Request& request) {
    Caller caller;
    const std::string token = CookieValue(request.cookie, kCookie);
    // A session token is 64 characters long, so a value of another length is not worth a lookup.
    if (token.size() == 64) {
        caller.tokenHash = Sha256Hex(token);
        if (auto session = database_.FindSession(caller.tokenHash)) {
            caller.session = std::move(*session);
            caller.token = token;
        } else {
            // An empty hash means "no session" to Route and StartSession, so the hash of an
            // unknown token must not stay.
            caller.tokenHash.clear();
        }
    }
    return caller;
}

// Replaces the caller's session rather than changing it: the old row is dropped, and both token
// and csrf are new. Joining, login and logout all come through here, so a token from before the
// change stops working. The csrf of the session passed in is overwritten, which is why callers
// leave it empty.
void Api::StartSession(Caller& caller, Session session) {
    if (!caller.tokenHash.empty()) database_.DropSession(caller.tokenHash);
    caller.token = RandomHex(32);
    caller.tokenHash = Sha256Hex(caller.token);
    session.csrf = RandomHex(32);
    caller.session = std::move(session);
    // Tells Handle to send the cookie; without it the browser would keep the token of a session
    // just dropped.
    caller.fresh = true;
    database_.SaveSession(caller.tokenHash, caller.session);
}

Response Api::Handle(const Request& request, Clock::time_point now) {
    Caller caller = Identify(request);
    Response response;
    try {
        response = Route(request, caller, now);
    } catch (const std::exception& error) {
        // An exception from a handler becomes a 500 answer here, so it does not reach the caller
        // of Handle and the headers below are still added.
        response = Refusal(500, error.what());
    }
    // This stands outside the try block: if a handler fails after StartSession, the old session is
    // already gone and the browser still needs the new token.
    if (caller.fresh) {
        // HttpOnly hides the token from scripts, so the page gets the csrf value separately, from
        // WhoAmI or inside the teacher's pages.
        std::string cookie = std::string(kCookie) + "=" + caller.token + "; Path=/; HttpOnly; SameSite=Strict";
        if (secureCookies_) cookie += "; Secure";
        response.headers.emplace_back("Set-Cookie", cookie);
    }
    // The answers depend on the session and may carry its csrf value, so no cache may keep them.
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // The teacher's pages take scripts and styles from here alone and open in no one's frame.
    if (request.path.starts_with("/teacher"))
        response.headers.emplace_back("Content-Security-Policy",
                                      "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'; "
                                      "form-action 'self'");
    return response;
}

// Checks what holds for all POSTs first, then picks the handler. A HEAD request takes the same way
// as GET.
Response Api::Route(const Request& request, Caller& caller, Clock::time_point now) {
    const bool get = request.method == "GET" || request.method == "HEAD", post = request.method == "POST";
    if (!get && !post) return Refusal(405, "method not allowed");
    if (post) {
        // The address limit comes first, so requests refused below for their size or their csrf
        // value are counted as well.
        if (!addresses_.Allow(request.address, now)) return Refusal(429, "preveč zahtev s tega naslova; poskusi čez nekaj sekund");
        if (request.body.size() > BodyLimit(request.path)) return Refusal(413, "prevelika zahteva");
        // Joining and logging in need this too, so a client must have made a GET that starts a
        // session before its first POST. An empty csrf value is refused before the comparison.
        if (caller.tokenHash.empty() || request.csrf.empty() || !SameSecret(request.csrf, caller.session.csrf))
            return Refusal(403, "seja ni veljavna: osveži stran");
    }
    const std::string& path = request.path;
    // Sessions are stored: their making is limited as POSTs are.
    const bool starts = caller.tokenHash.empty() && get && (path == "/api/whoami" || path == "/teacher");
    // A caller with a stored session is not counted here. One whose cookie matches no session is,
    // because Identify cleared its hash.
    if (starts && !addresses_.Allow(request.address, now))
        return Refusal(429, "preveč zahtev s tega naslova; poskusi čez nekaj sekund");
    if (path == "/api/whoami" && get) {
        if (caller.tokenHash.empty()) StartSession(caller, {});
        return WhoAmI(caller);
    }
    if (path == "/api/join" && post) return Join(request, caller);
    if (path == "/api/handin" && post) return TakeHandIn(request, caller, now);
    if (path == "/api/handins" && get) return ListHandIns(caller);
    if (path == "/teacher" || path.starts_with("/teacher/")) {
        if (path == "/teacher" && get) {
            // The login page needs a csrf value for its form, so even a visitor who is not logged
            // in gets a session.
            if (caller.tokenHash.empty()) StartSession(caller, {});
            return Teacher(request, caller);
        }
        if (path == "/teacher/login" && post) return Login(request, caller, now);
        // Login has to be routed above this test, or no one could become the teacher. All that
        // comes after it may count on a teacher's session.
        if (!caller.session.teacher) {
            Response refused = Answer(403, RefusedPage(), "text/html; charset=utf-8");
            return refused;
        }
        return post ? TeacherAction(request, caller) : TeacherGet(request, caller);
    }
    if (get && path.starts_with('/')) {
        // The page's files are keyed without the leading slash, and the start page by the empty
        // string: "/app.js" looks up "app.js". Only exact names are found, as no path on disk is
        // built from the request.
        const auto file = page_.find(path == "/" ? std::string() : path.substr(1));
        if (file != page_.end()) return Answer(200, file->second, ContentTypeOf(path));
    }
    return Refusal(404, "not found");
}

// The `student` field is null for a session without a student and for one whose student is no
// longer found.
Response Api::WhoAmI(const Caller& caller) {
    std::string json = "{\"server\":\"dronvik serve\",\"csrf\":" + Json(caller.session.csrf) + ",\"student\":";
    const auto student = caller.session.studentId ? database_.StudentById(*caller.session.studentId) : std::nullopt;
    json += student ? StudentJson(database_, *student) : "null";
    return Answer(200, json + "}");
}

// A personal code wins over a class code if both are sent. Codes are trimmed and put in capitals,
// so they may be typed in small letters.
Response Api::Join(const Request& request, Caller& caller) {
    const std::string name = Trimmed(request.Field("name")), code = Upper(Trimmed(request.Field("code")));
    const std::string classCode = Upper(Trimmed(request.Field("class")));
    std::optional<Student> student;
    if (!code.empty()) {
        student = database_.StudentByCode(code);
        if (!student) return Refusal(404, "te osebne kode ni");
        // The first use of a personal code ties it to the name typed with it. On later uses the
        // name is already there, and whatever was typed is ignored.
        if (student->name.empty()) {
            if (!IsPersonName(name)) return Refusal(400, "vpiši ime in priimek (do 60 znakov)");
            student = database_.ClaimCode(*student, name);
        }
    } else {
        const auto classInfo = database_.ClassByCode(classCode);
        if (!classInfo) return Refusal(404, "razreda s to kodo ni");
        if (!IsPersonName(name)) return Refusal(400, "vpiši ime in priimek (do 60 znakov)");
        student = database_.JoinByName(classInfo->id, name);
    }
    // The answer comes from WhoAmI after the session is replaced, so the page receives the new
    // csrf value; the one it used for this request no longer works.
    StartSession(caller, Session{{}, student->id, false});
    return WhoAmI(caller);
}

// The body is the bare table, while its name and nonce come as fields. The checks run from the
// session to the table itself, and nothing is stored until all have passed.
Response Api::TakeHandIn(const Request& request, const Caller& caller, Clock::time_point now) {
    if (!caller.session.studentId) return Refusal(401, "najprej se prijavi z imenom in kodo razreda");
    const auto student = database_.StudentById(*caller.session.studentId);
    if (!student) return Refusal(401, "najprej se prijavi z imenom in kodo razreda");
    if (request.contentType != "application/octet-stream") return Refusal(415, "a table comes as application/octet-stream");
    const std::string& nonce = request.Field("nonce");
    if (!IsNonce(nonce)) return Refusal(400, "missing or malformed nonce");
    // Counted by student and not by address, so classmates behind one address do not use up each
    // other's hand-ins. A bad nonce was refused above and costs nothing here.
    if (!handIns_.Allow(std::to_string(student->id), now))
        return Refusal(429, "oddajaš prehitro; poskusi čez nekaj sekund");
    const auto assignment = database_.ActiveAssignment(student->classId);
    if (!assignment) return Refusal(409, "razred še nima naloge");
    // The kind of table is read from the header of the assignment's reference and goes into the
    // check, unlike in AddAssignment, where the reference itself is checked with tkNone.
    const TableCheck check =
        CheckTable(request.Field("name"), request.body, tables::KindOfHeader(cli::AsBytes(assignment->reference)));
    if (!check.refusal.empty()) return Refusal(422, request.Field("name") + " " + check.refusal);
    HandIn handIn;
    handIn.studentId = student->id;
    handIn.assignmentId = assignment->id;
    handIn.name = Upper(request.Field("name"));
    handIn.bytes = request.body;
    handIn.sha256 = Sha256Hex(request.body);
    handIn.received = UtcNow();
    handIn.address = request.address;
    handIn.nonce = nonce;
    const Database::Added added = database_.AddHandIn(handIn);
    // Built from the record AddHandIn returned, not from the local one, since the id is known only
    // there.
    const std::string json = "{\"id\":" + std::to_string(added.handIn.id) + ",\"name\":" + Json(added.handIn.name) +
                             ",\"sha256\":" + Json(added.handIn.sha256) + ",\"received\":" + Json(added.handIn.received);
    // A repeated hand-in is not queued for grading again. Its 409 differs from the one for a class
    // without an assignment by carrying the record's id, so the page can tell them apart.
    if (added.replayed) return Answer(409, json + ",\"error\":\"already handed in\"}");
    // Queued only after it is stored, because the pool is given nothing but the id.
    if (grading_) grading_->Add(added.handIn.id);
    return Answer(201, json + "}");
}

Response Api::ListHandIns(const Caller& caller) {
    if (!caller.session.studentId) return Refusal(401, "najprej se prijavi z imenom in kodo razreda");
    const auto student = database_.StudentById(*caller.session.studentId);
    if (!student) return Refusal(401, "najprej se prijavi z imenom in kodo razreda");
    const auto classInfo = database_.ClassById(student->classId);
    // Verdicts stay hidden until the teacher turns them on for the class; if the class is not
    // found they stay hidden too.
    const bool shown = classInfo && classInfo->showVerdicts;
    std::string json = "[";
    for (const HandIn& handIn : database_.HandInsOf(student->id)) {
        // The opening bracket alone has size 1, so the first entry gets no comma before it.
        if (json.size() > 1) json += ',';
        json += "{\"id\":" + std::to_string(handIn.id) + ",\"name\":" + Json(handIn.name) +
                ",\"received\":" + Json(handIn.received) + ",\"sha256\":" + Json(handIn.sha256);
        const auto verdict = shown ? database_.VerdictOf(handIn.id) : std::nullopt;
        // A hand-in without a verdict, or with a hidden one, simply has no `verdict` field; the
        // two cases look alike to the student.
        if (verdict)
            json += ",\"verdict\":{\"state\":" + Json(verdict->state) + ",\"mark\":" + Json(verdict->mark) +
                    ",\"firstDifference\":" + Json(verdict->firstDifference) + "}";
        json += '}';
    }
    return Answer(200, json + "]");
}

// One address serves both states: the login form until the session is a teacher's, the list of
// classes after. `wrong=1` comes from Login's redirect.
Response Api::Teacher(const Request& request, const Caller& caller) {
    if (!caller.session.teacher) return Answer(200, LoginPage(caller.session.csrf, request.Field("wrong") == "1"), "text/html; charset=utf-8");
    return Answer(200, Dashboard(database_.Classes(), caller.session.csrf), "text/html; charset=utf-8");
}

// A match replaces the session with one that is the teacher's and has no student, so a browser
// that had joined as a student must join again to hand in.
Response Api::Login(const Request& request, Caller& caller, Clock::time_point now) {
    const auto stored = database_.Setting("teacher_password");
    if (!stored || !logins_.Allow(request.address, now)) return FormRefusal(429, "preveč poskusov; počakaj minuto");
    // The session is left as it was, so the form shown again keeps its csrf value.
    if (!PasswordMatches(*stored, request.Field("password"))) return Redirect("/teacher?wrong=1");
    // A right password costs no try.
    StartSession(caller, Session{{}, std::nullopt, true});
    return Redirect("/teacher");
}

// Logging out and adding a class are handled first, since they name no existing class; every
// action below needs the `class` field to find one.
Response Api::TeacherAction(const Request& request, Caller& caller) {
    const std::string& path = request.path;
    if (path == "/teacher/logout") {
        // An empty session takes the teacher's place, and the redirect then leads to the login
        // form.
        StartSession(caller, {});
        return Redirect("/teacher");
    }
    if (path == "/teacher/class") {
        const std::string name = Trimmed(request.Field("name"));
        if (!IsPersonName(name)) return FormRefusal(400, "razred potrebuje ime (do 60 znakov)");
        // A code may already be taken, so each try draws a new one; after ten failures the form is
        // refused instead of looping on.
        for (int tries = 0; tries < 10; ++tries)
            if (const auto added = database_.AddClass(RandomCode(5), name)) return Redirect("/teacher/class?id=" + std::to_string(added->id));
        return FormRefusal(500, "ni proste kode razreda");
    }
    const auto classId = IdField(request, "class");
    const auto classInfo = classId ? database_.ClassById(*classId) : std::nullopt;
    if (!classInfo) return FormRefusal(404, "tega razreda ni");
    const std::string back = "/teacher/class?id=" + std::to_string(classInfo->id);
    if (path == "/teacher/assignment") {
        // An empty string means the assignment was stored; any other is the text shown to the
        // teacher.
        const std::string refusal = AddAssignment(request, classInfo->id);
        return refusal.empty() ? Redirect(back) : FormRefusal(422, refusal);
    }
    if (path == "/teacher/verdicts") {
        // Any value but "1" hides the verdicts, and so does a form sent without the field.
        database_.SetShowVerdicts(classInfo->id, request.Field("show") == "1");
        return Redirect(back);
    }
    if (path == "/teacher/codes") {
        const std::string& count = request.Field("count");
        const auto n = platform::ParseDouble(count);
        // The range is tested before the cast, so a huge number is never converted to int. The
        // last test refuses fractions: 2.5 becomes 2 and differs.
        if (!n || *n < 1 || *n > 200 || *n != static_cast<int>(*n)) return FormRefusal(400, "od 1 do 200 kod");
        std::vector<std::string> codes;
        for (int i = 0; i < static_cast<int>(*n); ++i) codes.push_back(RandomCode(8));
        // The codes go in with one call, and a refusal asks the teacher to send the form again,
        // which draws a whole new set.
        if (!database_.AddCodes(classInfo->id, codes)) return FormRefusal(409, "koda je že zasedena; poskusi znova");
        return Redirect(back);
    }
    return FormRefusal(404, "ni take strani");
}

// Fills the record from the form, checks it field by field and stores it only at the end, so a
// refused form leaves the class's assignment as it was. Returns the first problem found, or an
// empty string.
std::string Api::AddAssignment(const Request& request, Id classId) {
    Assignment assignment;
    assignment.classId = classId;
    assignment.title = Trimmed(request.Field("title"));
    assignment.referenceName = Upper(request.Field("reference.filename"));
    assignment.reference = request.Field("reference");
    assignment.scenario = request.Field("scenario");
    assignment.signals = Trimmed(request.Field("signals"));
    assignment.markScale = Trimmed(request.Field("scale"));
    // The rule for names serves for titles as well: the same length and no control characters.
    if (!IsPersonName(assignment.title)) return "naloga potrebuje naslov (do 60 znakov)";
    const TableCheck reference = CheckTable(assignment.referenceName, assignment.reference, tables::tkNone);
    if (!reference.refusal.empty()) return "vzorec " + assignment.referenceName + " " + reference.refusal;
    if (assignment.scenario.size() > kMaxTableBytes) return "scenarij je predolg";
    cli::ScenarioError error;
    // Parsed only to find mistakes while the teacher can still mend them, with their line; what is
    // stored is the text.
    if (!cli::ParseScenario(assignment.scenario, error))
        return "scenarij, vrstica " + std::to_string(error.line) + ": " + error.message;
    // An empty field means 10 seconds. Text that is no number gives nullopt and is refused
    // together with values outside 1 to 600.
    const auto seconds = request.Field("seconds").empty() ? std::optional<double>(10) : platform::ParseDouble(request.Field("seconds"));
    if (!seconds || *seconds < 1 || *seconds > 600) return "tek traja od 1 do 600 sekund";
    assignment.seconds = *seconds;
    if (!IsMarkScale(assignment.markScale)) return "lestvica ocen je OCENA=ODSTOTEK ..., npr. 5=100 4=85 3=70 2=50";
    // An empty list passes, as all_of holds for no characters. Only the characters are checked
    // here, not whether such columns exist; a space after a comma is refused.
    if (assignment.signals.size() > 400 || !std::all_of(assignment.signals.begin(), assignment.signals.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == ',' || c == '-';
        }))
        return "signali so imena stolpcev tabele in njihovi razponi, ločeni z vejicami (I1-I5,R1,D/A)";
    database_.AddAssignment(assignment);
    return {};
}

// The script and single hand-ins come first because they need no class; every path below looks one
// up.
Response Api::TeacherGet(const Request& request, const Caller& caller) {
    const std::string& path = request.path;
    if (path == "/teacher/teacher.js") return Answer(200, TeacherScript(), "text/javascript; charset=utf-8");
    if (path == "/teacher/handin" || path == "/teacher/chart") {
        const auto id = IdField(request, "id");
        const auto handIn = id ? database_.HandInById(*id) : std::nullopt;
        if (!handIn) return Refusal(404, "no such hand-in");
        if (path == "/teacher/chart") {
            const auto verdict = database_.VerdictOf(handIn->id);
            // A hand-in not graded yet and one graded without a chart both give 404.
            if (!verdict || verdict->chart.empty()) return Refusal(404, "no chart");
            return Answer(200, verdict->chart, "image/svg+xml");
        }
        Response response = Answer(200, handIn->bytes, "application/octet-stream");
        // The stored name came from the student, so it goes through ZipSafeName before it stands
        // inside the quoted header value.
        response.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + ZipSafeName(handIn->name) + "\"");
        return response;
    }
    // The class page takes its class as `id`, as the redirects write it; the other paths take it
    // as `class`.
    const auto classId = IdField(request, path == "/teacher/class" ? "id" : "class");
    const auto classInfo = classId ? database_.ClassById(*classId) : std::nullopt;
    if (!classInfo) return Refusal(404, "no such class");
    const auto assignment = database_.ActiveAssignment(classInfo->id);
    if (path == "/teacher/class")
        return Answer(200, ClassPage(*classInfo, assignment, database_.ClassList(classInfo->id), database_.Version(), caller.session.csrf),
                      "text/html; charset=utf-8");
    if (path == "/teacher/list") {
        // Read before the rows: a change between the two reads then comes with the older number,
        // and the next poll fetches the rows again. Read after, that change could be missed.
        const std::int64_t version = database_.Version();
        // The page sends the version it shows; if nothing has changed it gets an empty 204 and the
        // rows are not built.
        if (request.Field("version") == std::to_string(version)) return Answer(204, {});
        return Answer(200, "{\"version\":" + std::to_string(version) + ",\"rows\":" +
                               Json(ClassRows(database_.ClassList(classInfo->id))) + "}");
    }
    if (path == "/teacher/report.csv") {
        Response response = Answer(200, ClassReport(*classInfo, database_.ClassList(classInfo->id)), "text/csv; charset=utf-8");
        response.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + ZipSafeName(classInfo->code) + ".csv\"");
        return response;
    }
    if (path == "/teacher/report.html") {
        if (!assignment || reports_.program.empty()) return FormRefusal(404, "razred še nima naloge");
        // Each student's latest hand-in, under a name of its own.
        std::vector<std::pair<std::string, std::string>> tables;
        std::set<std::string> used;
        for (const StudentLatest& entry : database_.ClassList(classInfo->id)) {
            // Leaves out students without a hand-in and those whose latest one was for another
            // assignment than the active one.
            if (!entry.latest || entry.latest->assignmentId != assignment->id) continue;
            std::string folder = ZipSafeName(entry.student.name);
            // Two students may share a name: the first keeps the folder "X", the second, with id
            // 12, gets "X 12".
            if (!used.insert(folder).second) folder += " " + std::to_string(entry.student.id);
            // Puts the lengthened name in the set as well; for a name that was already new this
            // changes nothing.
            used.insert(folder);
            tables.emplace_back(folder + "/" + ZipSafeName(entry.latest->name), database_.HandInById(entry.latest->id)->bytes);
        }
        if (tables.empty()) return FormRefusal(404, "za to nalogo še ni oddaj");
        std::string problem;
        auto page = ClassReportPage(reports_, *assignment, tables, problem);
        if (!page) return FormRefusal(500, "poročila ni mogoče narediti: " + problem);
        return Answer(200, std::move(*page), "text/html; charset=utf-8");
    }
    if (path == "/teacher/handins.zip") {
        std::vector<ZipEntry> entries;
        // Unlike the report, the archive takes all the class's hand-ins, earlier ones and those
        // for other assignments included.
        for (const HandIn& handIn : database_.HandInsOfClass(classInfo->id)) {
            const auto student = database_.StudentById(handIn.studentId);
            // The id in front keeps a student's repeated hand-ins of the same file name apart,
            // such as "7-A.TAB" and "9-A.TAB". A student who is not found is filed under what
            // ZipSafeName makes of "?".
            entries.push_back({ZipSafeName(classInfo->code) + "/" + ZipSafeName(student ? student->name : "?") + "/" +
                                   std::to_string(handIn.id) + "-" + ZipSafeName(handIn.name),
                               handIn.bytes});
        }
        Response response = Answer(200, ZipArchive(entries), "application/zip");
        response.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + ZipSafeName(classInfo->code) + ".zip\"");
        return response;
    }
    if (path == "/teacher/codes.png") {
        // publicUrl_ comes from the settings and not from the request, so the sheet does not
        // depend on the address by which the teacher reached the server.
        return Answer(200, CodesSheetPng(*classInfo, database_.CodesOf(classInfo->id), publicUrl_), "image/png");
    }
    return Refusal(404, "not found");
}

}  // namespace serve
