#pragma once
// Who may reach what. pp-services listens on loopback, but loopback is shared by every local user
// and reachable from any web page the user opens, so:
//
// - Every request must name this program as its Host (127.0.0.1 or localhost, with its port):
//   a page on a foreign name that resolves to loopback is refused.
// - A request that changes state (any method but GET and HEAD) with an Origin header must come
//   from this program's own origin.
// - The control endpoints ("/_control/...") and the page ("/") need the token drawn at start
//   and printed with the port, sent as the header "X-PP-Token" or the query parameter "token";
//   their POSTs take JSON only ("Content-Type: application/json"), which no plain form or
//   foreign page can send without asking first.
#include <string>

namespace httplib {
struct Request;
}

namespace pps {

// 32 hex digits from the system's random source.
std::string drawToken();

class Access {
public:
    Access(int port, std::string token) : port_(port), token_(std::move(token)) {}

    const std::string& token() const { return token_; }
    // 0 when the request may go on, else the status to refuse it with; `why` says what is wrong.
    int check(const httplib::Request& req, std::string& why) const;

    static bool isControlPath(const std::string& path);

private:
    bool ownHost(const std::string& host) const;
    int port_;
    std::string token_;
};

}  // namespace pps
