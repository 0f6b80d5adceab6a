#pragma once
// Shared by the targets of pp-services: the whole program (every service, the control endpoint,
// the page) over a store in the scratch folder, driven one request at a time without sockets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Scratch.h"
#include "server/Access.h"
#include "server/Control.h"
#include "server/Faults.h"
#include "server/Http.h"
#include "server/Service.h"
#include "server/Store.h"

namespace fuzz {

class Services {
public:
    static constexpr int kPort = 8787;

    Services()
        : store_(scratch() / "services"), access_(kPort, std::string(32, 'a')), services_(pps::makeAllServices()) {
        if (!store_.ok()) std::abort();
        for (auto& s : services_) s->mount(ctx_);
        pps::mountControl(ctx_, access_, services_);
    }

    // One request as the game or a tester sends it; `token` adds the control token. Returns the
    // whole answer (status line, headers, body).
    std::string request(std::string_view method, std::string_view target, std::string_view type, std::string_view body,
                        bool token = false) {
        std::string raw = std::string(method) + " " + std::string(target) +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(kPort) + "\r\n";
        if (!type.empty()) raw += "Content-Type: " + std::string(type) + "\r\n";
        if (token) raw += "X-PP-Token: " + access_.token() + "\r\n";
        if (method != "GET") raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        raw += "\r\n";
        raw += body;
        return server_.serveRaw(raw);
    }
    std::string raw(std::string_view bytes) { return server_.serveRaw(bytes); }

    // The status of an answer; aborts (a finding) when there is none: every request is answered.
    static int status(const std::string& answer) {
        if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12) std::abort();
        return std::atoi(answer.c_str() + 9);
    }
    // The page must show whatever was stored; the store is emptied now and then to keep it small.
    void checkPage() {
        if (status(request("GET", "/?token=" + access_.token(), "", "")) != 200) std::abort();
        if (++pages_ % 64 == 0) store_.clear();
    }
    pps::Faults& faults() { return faults_; }

private:
    pps::HttpServer server_;
    pps::Store store_;
    pps::Faults faults_;
    pps::Access access_;
    std::vector<std::unique_ptr<pps::Service>> services_;
    pps::ServiceContext ctx_{server_, store_, faults_};
    int pages_ = 0;
};

// A request of a target that picks its endpoint by the input's first byte.
struct Endpoint {
    const char* method;
    const char* path;  // a GET's ends in "?" or "=": the query text follows
};

// Percent-encodes text for a query; `fields` keeps '=', '&', lower-case letters and digits, so a
// query's fields take shape.
inline std::string queryText(std::string_view s, bool fields) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (fields && (c == '=' || c == '&' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            out += char(c);
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

Services& services();

// The first byte picks one of `endpoints`; the rest is a POST's JSON body or a GET's query (at
// most 2000 bytes of it), sent with the token when `token`. Returns the answer's status.
template <size_t N>
int sendPicked(const Endpoint (&endpoints)[N], const uint8_t* data, size_t size, bool token) {
    const Endpoint& e = endpoints[data[0] % N];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto& s = services();
    if (std::string_view(e.method) == "GET")
        return s.status(s.request("GET", std::string(e.path) + queryText(rest.substr(0, 2000), token), "", "", token));
    return s.status(s.request("POST", e.path, "application/json", rest, token));
}

inline Services& services() {
    static Services s;
    return s;
}

}  // namespace fuzz
