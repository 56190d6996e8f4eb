#pragma once
// A class server without sockets: the Api over a database in a temporary folder, with a
// class "3.B" whose assignment is the crossing sample, and clients that keep their cookie
// and CSRF token as a browser does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "serve/api.h"
#include "serve/database.h"

namespace serve::testing {

// The sample table of that folder and name (data/samples), as its file's bytes.
std::string SampleTable(const std::string& folder, const std::string& name);
// A table of `kind` from rows of text (docs/tabletext.md).
std::string TableFromText(const std::string& text);
// The CSRF token a teacher's page carries in its forms.
std::string FormToken(const Response& page);

class ServeFixture : public ::testing::Test {
public:
    ServeFixture();
    ~ServeFixture() override;

    struct Client {
        std::string cookie, csrf, address = "10.0.0.2";
    };
    // GET /api/whoami: a new session with its token.
    Client NewVisitor(const std::string& address = "10.0.0.2");
    Client JoinedStudent(const std::string& name, const std::string& address = "10.0.0.2");
    Client Teacher();

    Response Get(Client& client, const std::string& path, std::map<std::string, std::string> fields = {});
    Response Post(Client& client, const std::string& path, std::map<std::string, std::string> fields = {},
                  const std::string& body = {}, const std::string& contentType = "application/x-www-form-urlencoded");
    Response HandInTable(Client& client, const std::string& name, const std::string& bytes, const std::string& nonce);
    Response Send(Client& client, Request request);

    std::filesystem::path folder_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<Api> api_;
    ClassInfo class_;
    std::string reference_;
    Clock::time_point now_ = Clock::now();
    static constexpr const char* kPassword = "dober učitelj";
};

}  // namespace serve::testing
