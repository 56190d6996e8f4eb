/*
 * Sends one HTTP request over a new socket, reads until the server closes the connection and takes
 * the answer apart. Exchange does this without keeping anything. Browser::Ask builds on it: it
 * adds the cookie and CSRF token of earlier answers and stores those of the new one, so a POST
 * carries a token only after some answer has given one. An answer that is not whole is returned as
 * nothing, never as a partial result.
 */
#include "support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace testing_support {

namespace {

// Owns the descriptor, so each early return in Exchange closes it; a copy would close it a second
// time. The descriptor is negative when the socket could not be made, which Exchange checks.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

sockaddr_in Address(const std::string& ip, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    return address;
}

bool SendAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error here, where SIGPIPE would end the whole test program.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<HttpAnswer> Parse(const std::string& raw) {
    const std::size_t end = raw.find("\r\n\r\n");
    // Twelve characters are the shortest useful status line, "HTTP/1.1 200"; the code is read from
    // offset 9.
    if (end == std::string::npos || raw.size() < 12) return std::nullopt;
    HttpAnswer answer;
    answer.status = std::atoi(raw.c_str() + 9);
    // Without any headers this lands two past end, and the loop does not run.
    std::size_t line = raw.find("\r\n") + 2;
    while (line < end) {
        const std::size_t next = raw.find("\r\n", line), colon = raw.find(':', line);
        // A colon found beyond the line's end belongs to a later line, so a line without one is
        // passed over.
        if (colon < next) {
            std::string name = raw.substr(line, colon - line);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t value = colon + 1;
            while (value < next && raw[value] == ' ') ++value;
            // Of a header sent twice, the last one stays.
            answer.headers[name] = raw.substr(value, next - value);
        }
        line = next + 2;
    }
    answer.body = raw.substr(end + 4);
    // A declared length is what shows that a connection ended in the middle of the body.
    if (const auto length = answer.headers.find("content-length"); length != answer.headers.end())
        if (answer.body.size() < std::stoul(length->second)) return std::nullopt;
    return answer;
}

}  // namespace

std::optional<HttpAnswer> Exchange(const std::string& from, int port, const HttpAsk& ask) {
    Socket socket;
    // Port 0 lets the system choose a free source port; the address alone tells simulated students
    // apart.
    const sockaddr_in source = Address(from, 0), target = Address("127.0.0.1", port);
    if (socket.fd() < 0 || ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return std::nullopt;
    // "Connection: close" makes the server close after its answer, and that close is what ends the
    // reading loop below.
    std::string request = ask.method + " " + ask.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : ask.headers) request += name + ": " + value + "\r\n";
    if (ask.method == "POST") request += "Content-Length: " + std::to_string(ask.body.size()) + "\r\n";
    request += "\r\n" + ask.body;
    if (!SendAll(socket.fd(), request)) return std::nullopt;
    std::string raw;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(socket.fd(), buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<std::size_t>(n));
    return Parse(raw);
}

std::optional<HttpAnswer> Browser::Ask(int port, HttpAsk ask) {
    if (!cookie.empty()) ask.headers["Cookie"] = "dronvik_session=" + cookie;
    // emplace does not replace a token that the caller put in the request itself.
    if (ask.method == "POST" && !csrf.empty()) ask.headers.emplace("X-CSRF-Token", csrf);
    auto answer = Exchange(address, port, ask);
    if (!answer) return answer;
    // The value is the 64 characters after the first '=', which leaves out the attributes that
    // follow, such as "; Secure".
    if (const auto set = answer->headers.find("set-cookie"); set != answer->headers.end())
        cookie = set->second.substr(set->second.find('=') + 1, 64);
    // An answer without the field leaves the earlier token in use.
    if (const std::string token = JsonField(answer->body, "csrf"); !token.empty()) csrf = token;
    return answer;
}

// In {"id":17,"sha256":"ab"}, "id" gives 17 and "sha256" gives ab without its quotes. The colon
// must follow the name directly, and a text value ends at the next quote, with escapes left as
// they are.
std::string JsonField(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return {};
    std::size_t start = at + key.size();
    if (json[start] == '"') return json.substr(start + 1, json.find('"', start + 1) - start - 1);
    std::size_t end = start;
    while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
    return json.substr(start, end - start);
}

std::string FormEncoded(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += name + '=';
        // Read as unsigned so that bytes above 0x7F are valid for isalnum and print as two hex
        // digits; "Dijak 3" becomes "Dijak%203".
        for (const unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                out += static_cast<char>(c);
            } else {
                // Room for '%', two digits and the closing zero.
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                out += escaped;
            }
        }
    }
    return out;
}

}  // namespace testing_support
