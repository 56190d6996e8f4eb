#pragma once
// A plain HTTP/1.1 client for the class server's tests and benchmark: one request per
// connection, from a loopback address of its choice (127.0.0.2, ...), so that many
// simulated students each come from an address of their own.
#include <map>
#include <optional>
#include <string>

namespace testing_support {

struct HttpAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpAsk {
    std::string method = "GET";
    std::string target = "/";
    std::map<std::string, std::string> headers;
    std::string body;
};

// Nothing when the server cannot be reached or the answer is cut off.
std::optional<HttpAnswer> Exchange(const std::string& from, int port, const HttpAsk& ask);

// The server's session of a browser: its cookie and CSRF token, kept between requests.
struct Browser {
    std::string address = "127.0.0.1";
    std::string cookie, csrf;

    std::optional<HttpAnswer> Ask(int port, HttpAsk ask);
};

// A field of a flat JSON answer ("csrf", "id"), as text; "" when missing.
std::string JsonField(const std::string& json, const std::string& name);
std::string FormEncoded(const std::map<std::string, std::string>& fields);

}  // namespace testing_support
