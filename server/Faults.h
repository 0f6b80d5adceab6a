#pragma once
// Faults chosen per endpoint path through the control endpoint, shared by every service: a service
// handler calls Faults::apply first and returns at once when it answered for the fault.
//
//   none      the service answers normally
//   refused   the connection is reset before any byte of an answer (as a service that is down)
//   404, 500  that status with a short text body
//   stall     nothing is sent until well past any client's timeout, until the client goes, or
//             until the services stop
//   close     the headers and half of a declared body, then the connection is closed
//   html      status 200 with an HTML error page instead of the service's own answer
//   huge      status 200 with a text answer of kHugeBytes, far past any answer the game expects
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace pps {

enum class Fault { None, Refused, NotFound, ServerError, Stall, Close, Html, Huge };

std::optional<Fault> faultFromName(const std::string& name);
const char* faultName(Fault fault);
std::vector<std::string> faultNames();

class Faults {
public:
    static constexpr double kStallSeconds = 120;
    static constexpr int kMaxStalls = 32;
    static constexpr size_t kHugeBytes = 8 * 1024 * 1024;

    void set(const std::string& path, Fault fault);
    // The fault of a request path: the one chosen for it exactly, else the closest chosen path
    // that covers it (see coverage() in Faults.cpp).
    Fault get(const std::string& path) const;
    std::map<std::string, Fault> all() const;
    void clear();

    // True when a fault answered the request (the handler must then leave `res` alone).
    bool apply(const httplib::Request& req, httplib::Response& res);

    // Ends every stall now (shutdown).
    void releaseStalls();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    int stalls_ = 0;
    std::map<std::string, Fault> faults_;
};

}  // namespace pps
