// Any request to the class server's Api, from a stranger, a student or the teacher, with
// or without the right token: it gets an answer of the interface (never a failure of the
// server's own), teacher pages only for the teacher, and a hand-in is stored only when
// the answer says so.
//   input: a byte choosing the caller (bit 0-1: stranger, student, teacher; bit 2: the
//   right CSRF token), then lines METHOD, PATH, CONTENT-TYPE, NAME=VALUE fields up to an
//   empty line, and the body.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "serve/api.h"
#include "serve/database.h"
#include "serve/secrets.h"
#include "tables/tablekinds.h"

namespace {

using namespace serve;

struct Server {
    std::unique_ptr<Database> database;
    std::unique_ptr<Api> api;
    Clock::time_point now = Clock::now();
    std::string studentCookie, studentCsrf, teacherCookie, teacherCsrf;
    ClassInfo classInfo;

    Response Send(Request request, const std::string& cookie, const std::string& csrf, std::string* newCookie = nullptr) {
        request.cookie = "dronvik_session=" + cookie;
        request.csrf = csrf;
        request.address = "10.0.0.9";
        now += std::chrono::minutes(1);  // no rate limit stands in the way
        Response response = api->Handle(request, now);
        for (const auto& [name, value] : response.headers)
            if (name == "Set-Cookie" && newCookie) *newCookie = value.substr(value.find('=') + 1, 64);
        return response;
    }
    static std::string Csrf(const std::string& body) {
        const std::size_t at = body.find("\"csrf\":\"");
        return at == std::string::npos ? "" : body.substr(at + 8, 64);
    }
    void JoinStudent() {
        Request get{"GET", "/api/whoami", {}, {}, {}, {}, {}, {}};
        studentCsrf = Csrf(Send(get, "", "", &studentCookie).body);
        Request join{"POST", "/api/join", {{"class", "CODE1"}, {"name", "student"}}, {}, {}, {}, {}, {}};
        studentCsrf = Csrf(Send(join, studentCookie, studentCsrf, &studentCookie).body);
    }
    void LogTeacherIn() {
        Request page{"GET", "/teacher", {}, {}, {}, {}, {}, {}};
        const std::string login = Send(page, "", "", &teacherCookie).body;
        Request password{"POST", "/teacher/login", {{"password", "password"}}, {}, {}, {}, {}, {}};
        Send(password, teacherCookie, login.substr(login.find("name=\"_csrf\" value=\"") + 20, 64), &teacherCookie);
        const std::string dashboard = Send(page, teacherCookie, "").body;
        teacherCsrf = dashboard.substr(dashboard.find("name=\"_csrf\" value=\"") + 20, 64);
    }
};

Server& TheServer() {
    static Server server = [] {
        Server s;
        InitSecrets();
        std::string problem;
        s.database = Database::Open(":memory:", problem);
        s.database->SetSetting("teacher_password", *HashPassword("password"));
        s.classInfo = *s.database->AddClass("CODE1", "class");
        Assignment assignment;
        assignment.classId = s.classInfo.id;
        assignment.title = "task";
        assignment.referenceName = "REF.DAT";
        assignment.reference = std::string(tables::kTrafficLightTable.FileHeader) +
                               std::string(tables::kTrafficLightTable.RecordSize, ' ');
        s.database->AddAssignment(assignment);
        s.api = std::make_unique<Api>(*s.database, nullptr, PageFiles{{"", "page"}}, ApiSettings{});
        s.JoinStudent();
        s.LogTeacherIn();
        return s;
    }();
    return server;
}

std::string_view Line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Server& server = TheServer();
    const int who = data[0] & 3;
    const bool rightToken = (data[0] & 4) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    Request request;
    request.method = Line(rest);
    request.path = Line(rest);
    request.contentType = Line(rest);
    for (std::string_view field = Line(rest); !field.empty() && !rest.empty(); field = Line(rest)) {
        const std::size_t equals = field.find('=');
        request.fields[std::string(field.substr(0, equals))] =
            equals == std::string_view::npos ? "" : std::string(field.substr(equals + 1));
    }
    request.body = rest;
    const bool teacher = who == 2, student = who == 1;
    const std::string cookie = teacher ? server.teacherCookie : student ? server.studentCookie : std::string(64, '7');
    const std::string token = !rightToken ? "wrong" : teacher ? server.teacherCsrf : server.studentCsrf;
    const std::size_t handInsBefore = server.database->HandInsOfClass(server.classInfo.id).size();

    std::string renewed;
    const Response response = server.Send(request, cookie, token, &renewed);

    static const std::set<int> kStatuses = {200, 201, 204, 303, 400, 401, 403, 404, 405, 409, 413, 415, 422, 429};
    if (!kStatuses.count(response.status)) std::abort();
    const bool teacherPage = request.path.starts_with("/teacher/") && request.path != "/teacher/login";
    if (teacherPage && !teacher && response.status < 400) std::abort();
    const std::size_t handInsAfter = server.database->HandInsOfClass(server.classInfo.id).size();
    if (handInsAfter != handInsBefore + (response.status == 201 && request.path == "/api/handin")) std::abort();
    // A join, login or logout gave the caller a new session: the next input starts from the old ones.
    if (!renewed.empty() && student) server.JoinStudent();
    if (!renewed.empty() && teacher) server.LogTeacherIn();
    return 0;
}
