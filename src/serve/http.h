#pragma once
// The Api behind cpp-httplib: every request, whatever its method and path, goes to it;
// a body longer than its path takes is refused from its Content-Length, before it is read.
#include <atomic>
#include <memory>
#include <string>

#include "serve/api.h"

namespace serve {

struct Listening {
    std::string bind;
    int port = 0;  // 0: any free one
    std::string certFile, keyFile;  // both for TLS
};

class HttpServer {
public:
    // Bound, not yet serving; nothing, with `problem` set, when the address cannot be
    // bound or TLS cannot start.
    static std::unique_ptr<HttpServer> Bind(const Listening& listening, std::string& problem);
    ~HttpServer();

    int Port() const { return port_; }
    // Serves until Stop.
    void Run(Api& api);
    // From any thread, before Run too: Run then returns at once.
    void Stop();

private:
    struct Library;
    HttpServer(std::unique_ptr<Library> library, int port);
    std::unique_ptr<Library> library_;
    int port_;
    std::atomic<bool> stopped_ = false;
};

}  // namespace serve
