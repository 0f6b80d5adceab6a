/*
 * Decides whether a request may go on, stopping at the first rule it breaks: host, then origin,
 * then, for control paths only, peer address, token and content type. The port and token are fixed
 * at construction, so check() changes no state of its own.
 */
#include "server/Access.h"

#include <httplib.h>

#include <cstdio>
#include <random>

namespace pps {

namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Compares in time independent of where the texts differ.
bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // OR keeps every differing bit, so one mismatch anywhere leaves diff nonzero.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::string drawToken() {
    std::random_device random;  // the system's random source
    std::string token;
    for (int i = 0; i < 4; ++i) {
        // Eight padded digits and the terminator; four parts make 32.
        char part[9];
        std::snprintf(part, sizeof(part), "%08x", unsigned(random()));
        token += part;
    }
    return token;
}

bool Access::isControlPath(const std::string& path) { return path == "/" || startsWith(path, "/_control/"); }

bool Access::ownHost(const std::string& host) const {
    const std::string port = ":" + std::to_string(port_);
    // The port is required: with port 8080, "localhost:8080" matches and "localhost" does not.
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

int Access::check(const httplib::Request& req, std::string& why) const {
    if (req.has_header("Host") && !ownHost(req.get_header_value("Host"))) {
        why = "not this program's host";
        return 403;
    }
    const bool changes = req.method != "GET" && req.method != "HEAD";
    if (changes && req.has_header("Origin")) {
        const std::string origin = req.get_header_value("Origin");
        // The prefix test guards substr(7), which would throw on a shorter origin.
        if (!startsWith(origin, "http://") || !ownHost(origin.substr(7))) {
            why = "foreign origin";
            return 403;
        }
    }
    if (!isControlPath(req.path)) return 0;
    if (req.remote_addr != "127.0.0.1" && req.remote_addr != "::1") {
        why = "loopback only";
        return 403;
    }
    const std::string given =
        req.has_header("X-PP-Token") ? req.get_header_value("X-PP-Token") : req.get_param_value("token");
    if (!sameSecret(given, token_)) {
        why = "wrong or missing token: use the address pp-services printed at start";
        return 403;
    }
    // Only the start must match, so "application/json; charset=utf-8" passes.
    if (changes && req.get_header_value("Content-Type").find("application/json") != 0) {
        why = "control requests take JSON only";
        return 415;
    }
    return 0;
}

}  // namespace pps
