#pragma once
// One service of pp-services. Each service is a small module that mounts its endpoints on the
// shared HTTP server; every endpoint handler starts with `ctx.faults.apply(req, res)` so the
// control endpoint can break it, and records what it took in through `ctx.store`.
//
// Adding a service: write a class deriving from Service in its own .h/.cpp, then add it to the
// list in main.cpp. Its paths appear on the root page and in the control endpoint's list.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace pps {

class Store;
class Faults;

struct ServiceContext {
    httplib::Server& server;
    Store& store;
    Faults& faults;
};

class Service {
public:
    virtual ~Service() = default;
    // Short name, used in the store and on the root page ("log").
    virtual const char* name() const = 0;
    // The paths it serves, for the root page and the control endpoint.
    virtual std::vector<std::string> paths() const = 0;
    virtual void mount(ServiceContext& ctx) = 0;
    // HTML of the service's own section on the root page (all text escaped), or empty.
    virtual std::string pageSection(ServiceContext&) const { return {}; }
};

// Text escaped for HTML.
std::string htmlEscape(const std::string& s);

std::unique_ptr<Service> makeLogService();
std::unique_ptr<Service> makeStoreService();
std::unique_ptr<Service> makeKitService();
std::unique_ptr<Service> makeVersionService();
std::unique_ptr<Service> makeEventService();
std::unique_ptr<Service> makePagesService();
std::unique_ptr<Service> makeContentService();
// Every service, in the order of the page.
std::vector<std::unique_ptr<Service>> makeAllServices();

// The event records the version file carries now (chosen through the event service's control
// endpoint), with picture addresses on `origin`.
nlohmann::ordered_json eventRecordsFor(const std::string& origin);

}  // namespace pps
