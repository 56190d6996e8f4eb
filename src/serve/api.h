#pragma once
// The class server's requests and answers (docs/serve.md), apart from the HTTP library:
// a Request as it came, a Response to send. Everything in a request is untrusted; no part
// of one ever names a file: the page's files are held in memory under fixed names.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "serve/database.h"
#include "serve/grading.h"
#include "serve/ratelimit.h"

namespace serve {

struct Request {
    std::string method;  // "GET", "POST"
    std::string path;    // decoded, without the query
    // Query and form fields, decoded (a file field's bytes under its name, its file name
    // under NAME.filename).
    std::map<std::string, std::string> fields;
    std::string cookie;       // the Cookie header
    std::string csrf;         // the X-CSRF-Token header
    std::string contentType;  // without parameters
    std::string body;         // a raw body (a hand-in's table)
    std::string address;      // the peer's

    const std::string& Field(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The limits of the doors a class comes through (docs/serve.md).
struct Limits {
    int handInBurst = 3;
    std::chrono::seconds handInEvery{10};  // per student
    int addressBurst = 30;
    std::chrono::seconds addressEvery{1};  // per address, every POST
    int loginBurst = 5;
    std::chrono::seconds loginEvery{30};   // wrong passwords, per address
};

struct ApiSettings {
    Limits limits;
    GradingSetup reports;  // the program that makes the class report; none: no report
    bool secureCookies = false;  // served over TLS
    std::string publicUrl;       // the address students open, for the codes sheet
};

// The page's files, read once at start; "" for the page itself.
using PageFiles = std::map<std::string, std::string>;

class Api {
public:
    // `grading` takes every new hand-in; may be null (tests that only store).
    Api(Database& database, GradingPool* grading, PageFiles page, const ApiSettings& settings);

    Response Handle(const Request& request, Clock::time_point now = Clock::now());

    // The largest body a path takes, for refusing a longer one before it is read.
    static std::size_t BodyLimit(const std::string& path);

private:
    struct Caller {
        std::string tokenHash;
        Session session;
        bool fresh = false;  // a new session: its cookie goes with the answer
        std::string token;
    };
    Caller Identify(const Request& request);
    // A new session: at the first visit, and at every join and login, so that no cookie
    // from before them is worth anything after.
    void StartSession(Caller& caller, Session session);
    Response Route(const Request& request, Caller& caller, Clock::time_point now);

    Response WhoAmI(const Caller& caller);
    Response Join(const Request& request, Caller& caller);
    Response TakeHandIn(const Request& request, const Caller& caller, Clock::time_point now);
    Response ListHandIns(const Caller& caller);

    Response Teacher(const Request& request, const Caller& caller);
    Response Login(const Request& request, Caller& caller, Clock::time_point now);
    Response TeacherAction(const Request& request, Caller& caller);
    Response TeacherGet(const Request& request, const Caller& caller);
    // Why the assignment was refused, or "" when it was added.
    std::string AddAssignment(const Request& request, Id classId);

    Database& database_;
    GradingPool* grading_;
    PageFiles page_;
    bool secureCookies_;
    std::string publicUrl_;
    GradingSetup reports_;
    RateLimit handIns_, addresses_, logins_;
};

// A cookie's value from a Cookie header; "" when it has none.
std::string CookieValue(const std::string& header, const std::string& name);

}  // namespace serve
