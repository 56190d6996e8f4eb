/*
 * Sets up a class server that is called directly, without a network, and plays the clients that
 * talk to it. Get, Post and HandInTable build a request and pass it to Send, which adds the
 * client's cookie, token and address, calls the Api with the test's own clock and keeps a cookie
 * that comes back. A token belongs to a session, so a client must fetch one before it posts, and
 * the helpers read it again after a join or login. Tests move the clock by changing now_.
 */
#include "serve/serve_fixture.h"

#include <fstream>
#include <sstream>
#include <variant>

#include "serve/secrets.h"
#include "tables/tabletext.h"

namespace serve::testing {

std::string TableFromText(const std::string& text) {
    auto loaded = tables::LoadTable(text);
    // A table that does not load marks the test as failed but does not stop it; the caller gets
    // empty bytes.
    if (auto* error = std::get_if<tables::LoadError>(&loaded)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<tables::LoadedTable>(loaded).bytes;
}

std::string SampleTable(const std::string& folder, const std::string& name) {
    std::ifstream file(std::string(DRONVIK_SAMPLES_DIR) + "/" + folder + "/" + name + ".txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return TableFromText(text.str());
}

// The process id and a random part keep the folders of tests running at the same time apart.
ServeFixture::ServeFixture()
    : folder_(std::filesystem::temp_directory_path() /
              ("dronvik-serve-test-" + std::to_string(::getpid()) + "-" + RandomHex(4))) {
    InitSecrets();
    std::filesystem::create_directories(folder_);
    std::string problem;
    database_ = Database::Open((folder_ / "dronvik.db").string(), problem);
    EXPECT_TRUE(database_) << problem;
    // The setting holds the hash of the password; Teacher logs in with the plain one.
    database_->SetSetting("teacher_password", *HashPassword(kPassword));
    class_ = *database_->AddClass("KODA1", "3.B");
    reference_ = SampleTable("SEMAFOR", "PREHOD");
    Assignment assignment;
    assignment.classId = class_.id;
    assignment.title = "Prehod";
    assignment.referenceName = "PREHOD.DAT";
    assignment.reference = reference_;
    database_->AddAssignment(assignment);
    ApiSettings settings;
    settings.reports = {DRONVIK_BINARY, std::chrono::milliseconds(60000)};
    // The page files are short strings in memory, one under the empty name and one script, so the
    // Api needs no page folder.
    api_ = std::make_unique<Api>(*database_, nullptr, PageFiles{{"", "<html>page</html>"}, {"dronvik.js", "js"}},
                                 settings);
}

ServeFixture::~ServeFixture() {
    // The Api works on a reference to the database, so it must go first; the database must then
    // close its file before the folder is removed.
    api_.reset();
    database_.reset();
    // With an error code remove_all reports a failure here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Response ServeFixture::Send(Client& client, Request request) {
    request.cookie = client.cookie.empty() ? "" : "dronvik_session=" + client.cookie;
    // A token set in the request itself wins over the client's. Other methods are sent without
    // one.
    if (request.method == "POST" && request.csrf.empty()) request.csrf = client.csrf;
    if (request.address.empty()) request.address = client.address;
    Response response = api_->Handle(request, now_);
    for (const auto& [name, value] : response.headers)
        if (name == "Set-Cookie") client.cookie = value.substr(value.find('=') + 1, 64);
    return response;
}

Response ServeFixture::Get(Client& client, const std::string& path, std::map<std::string, std::string> fields) {
    Request request;
    request.method = "GET";
    request.path = path;
    request.fields = std::move(fields);
    return Send(client, std::move(request));
}

Response ServeFixture::Post(Client& client, const std::string& path, std::map<std::string, std::string> fields,
                            const std::string& body, const std::string& contentType) {
    Request request;
    request.method = "POST";
    request.path = path;
    request.fields = std::move(fields);
    request.body = body;
    request.contentType = contentType;
    return Send(client, std::move(request));
}

Response ServeFixture::HandInTable(Client& client, const std::string& name, const std::string& bytes, const std::string& nonce) {
    return Post(client, "/api/handin", {{"name", name}, {"nonce", nonce}}, bytes, "application/octet-stream");
}

// The token the page reads from /api/whoami.
static std::string CsrfOf(const Response& response) {
    // The searched text is 8 characters long, so the token starts at at + 8. A reply without one
    // gives an empty token.
    const std::size_t at = response.body.find("\"csrf\":\"");
    return at == std::string::npos ? "" : response.body.substr(at + 8, 64);
}

ServeFixture::Client ServeFixture::NewVisitor(const std::string& address) {
    Client client;
    client.address = address;
    client.csrf = CsrfOf(Get(client, "/api/whoami"));
    return client;
}

ServeFixture::Client ServeFixture::JoinedStudent(const std::string& name, const std::string& address) {
    Client client = NewVisitor(address);
    // The code is sent in small letters although the class was made as KODA1, so each joined
    // student also relies on the match ignoring case.
    const Response joined = Post(client, "/api/join", {{"class", "koda1"}, {"name", name}});
    EXPECT_EQ(joined.status, 200) << joined.body;
    // The token is taken from the join reply, so that it fits the session the client has from now
    // on.
    client.csrf = CsrfOf(joined);
    return client;
}

std::string FormToken(const Response& page) {
    // The searched text is 20 characters long, and the token's 64 characters follow it.
    const std::size_t at = page.body.find("name=\"_csrf\" value=\"");
    return at == std::string::npos ? "" : page.body.substr(at + 20, 64);
}

ServeFixture::Client ServeFixture::Teacher() {
    Client client;
    client.address = "10.0.0.1";
    // This request also brings the session cookie, without which the login post would have no
    // session for its token.
    client.csrf = FormToken(Get(client, "/teacher"));
    EXPECT_EQ(Post(client, "/teacher/login", {{"password", kPassword}}).status, 303);
    // Read again after the login, since the token must match the session the client now holds.
    client.csrf = FormToken(Get(client, "/teacher"));
    return client;
}

}  // namespace serve::testing
