/*
 * Serves the Api over HTTP or HTTPS through cpp-httplib. Bind opens the port, and Run then answers
 * requests until Stop: each one is converted to the server's own Request, handled by the one Api
 * and its Response copied back. Handlers run on a pool of threads, so Api::Handle must bear
 * several calls at once.
 */
#include "serve/http.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace serve {

namespace {

constexpr std::size_t kThreads = 64;

// Debian's cpp-httplib 0.11 listens with a backlog of 5: a class's browsers connecting at
// once would wait a second or three for their connections to be tried again. Linux takes
// a second listen() on the socket as its new backlog; the library keeps the socket to
// itself, so it is found by its port.
void WidenBacklog(int port) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_storage address{};
        socklen_t addressSize = sizeof address;
        // Files and pipes fail the first call, and connected sockets report that they are not
        // listening, so only listening sockets get past this.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0)
            continue;
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        // The port sits in a different structure for each address family and is stored in network
        // byte order.
        const int bound = ntohs(address.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port);
        if (bound == port) ::listen(fd, SOMAXCONN);
    }
}

Request Converted(const httplib::Request& from) {
    Request to;
    to.method = from.method;
    to.path = from.path;
    // A repeated parameter keeps its first value, while an uploaded part below replaces a field of
    // the same name.
    for (const auto& [name, value] : from.params) to.fields.emplace(name, value);
    for (const auto& [name, file] : from.files) {
        to.fields.insert_or_assign(name, file.content);
        // A part called "table" also gives "table.filename", so the upload's name travels beside
        // its bytes.
        to.fields.insert_or_assign(name + ".filename", file.filename);
    }
    to.cookie = from.get_header_value("Cookie");
    to.csrf = from.get_header_value("X-CSRF-Token");
    if (to.csrf.empty()) to.csrf = to.Field("_csrf");  // a form cannot send a header
    const std::string type = from.get_header_value("Content-Type");
    // Parameters are dropped: "text/plain; charset=utf-8" becomes "text/plain". Without a
    // semicolon the whole text stays.
    to.contentType = type.substr(0, type.find(';'));
    if (from.files.empty()) to.body = from.body;
    to.address = from.remote_addr;
    return to;
}

void Answer(const Response& from, httplib::Response& to) {
    to.status = from.status;
    for (const auto& [name, value] : from.headers) to.set_header(name, value);
    // A 204 may not carry a body, and a 303 only sends the browser elsewhere.
    if (from.status != 204 && from.status != 303) to.set_content(from.body, from.contentType);
}

}  // namespace

// Holds the plain or the TLS server through their common base, so that Run and Stop need not tell
// them apart.
struct HttpServer::Library {
    std::unique_ptr<httplib::Server> server;
};

HttpServer::HttpServer(std::unique_ptr<Library> library, int port) : library_(std::move(library)), port_(port) {}
// Defined here because deleting the Library needs its full type.
HttpServer::~HttpServer() = default;

std::unique_ptr<HttpServer> HttpServer::Bind(const Listening& listening, std::string& problem) {
    auto library = std::make_unique<Library>();
    if (!listening.certFile.empty()) {
        auto secure = std::make_unique<httplib::SSLServer>(listening.certFile.c_str(), listening.keyFile.c_str());
        if (!secure->is_valid()) {
            problem = "cannot start TLS with " + listening.certFile + " and " + listening.keyFile;
            return nullptr;
        }
        library->server = std::move(secure);
    } else {
        library->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *library->server;
    int port = listening.port;
    // For port 0 the system picks a free one, and the number it picked is what the object keeps.
    if (port == 0) port = server.bind_to_any_port(listening.bind);
    else if (!server.bind_to_port(listening.bind, port)) port = -1;
    if (port <= 0) {
        problem = "cannot listen on " + listening.bind + ":" + std::to_string(listening.port);
        return nullptr;
    }
    WidenBacklog(port);
    return std::unique_ptr<HttpServer>(new HttpServer(std::move(library), port));
}

void HttpServer::Run(Api& api) {
    httplib::Server& server = *library_->server;
    // The library has one ceiling for all paths; the handler below holds each path to its own
    // limit.
    server.set_payload_max_length(Api::BodyLimit("/teacher/assignment"));
    server.set_read_timeout(10, 0);
    // A browser's idle kept-alive connection holds a thread: a class's worth of threads,
    // and short keep-alives.
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server.set_keep_alive_timeout(2);
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        const std::string length = request.get_header_value("Content-Length");
        // An absent length also passes this test, since all_of holds for an empty text.
        const bool number = std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        // At most 12 digits reach stoull, which throws on a number too large for its type.
        if (!number || length.size() > 12 || (!length.empty() && std::stoull(length) > Api::BodyLimit(request.path))) {
            response.status = 413;
            response.set_content("{\"error\":\"prevelika zahteva\"}", "application/json");
            // The refused body has not been read, and on a connection kept open its bytes would be
            // taken for the next request.
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto handle = [&api](const httplib::Request& request, httplib::Response& response) {
        Answer(api.Handle(Converted(request)), response);
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Delete(".*", handle);
    server.Patch(".*", handle);
    server.Options(".*", handle);
    // A Stop that came before this point has set the flag, and serving then does not begin.
    // Otherwise this call blocks until the server is stopped.
    if (!stopped_) server.listen_after_bind();
}

void HttpServer::Stop() {
    stopped_ = true;
    library_->server->stop();
}

}  // namespace serve
