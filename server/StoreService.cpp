// The store page: the desktop has no store app, so the game's store links ("market://...",
// "amzn://...") open this page in the browser instead: GET /store?store=google&id=<store id>.
#include <httplib.h>

#include "server/Faults.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

// Works in one pass over the input, so the ampersands it adds are not escaped again: a<b& becomes
// a&lt;b&amp;.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

class StoreService : public Service {
public:
    const char* name() const override { return "store"; }
    std::vector<std::string> paths() const override { return {"/store"}; }
    // The handler keeps a reference to ctx, so ctx must outlive the server's handling of requests.
    void mount(ServiceContext& ctx) override {
        ctx.server.Get("/store", [&ctx](const httplib::Request& req, httplib::Response& res) {
            // When apply() returns true the handler ends here, and the request is not recorded.
            if (ctx.faults.apply(req, res)) return;
            std::string store = req.get_param_value("store"), id = req.get_param_value("id");
            // The query is put together again from the decoded values. A missing parameter reads
            // as empty, so a bare /store is recorded as "store=&id=".
            ctx.store.addReceived("store", req.method, req.path, "store=" + store + "&id=" + id, "store page shown");
            // The store parameter only picks one of three fixed names, and its own text does not
            // reach the page. An unknown or missing value gives "a store".
            std::string storeName = store == "amazon"   ? "the Amazon app store"
                                    : store == "google" ? "the Google Play store"
                                                        : "a store";
            // The id is the only request text shown in the page, so it must go through escape().
            res.set_content(
                "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Store page</title></head>"
                "<body style=\"font-family:sans-serif;margin:2em;color:#24305e\"><h1>Puzzle Parade</h1>"
                "<p>On a phone this link opens the app's page in " +
                    escape(storeName) + ".</p><p>App: <code>" + escape(id) +
                    "</code></p><p>This page is served by the local services; nothing left this machine.</p>"
                    "</body></html>\n",
                "text/html; charset=utf-8");
        });
    }
};

}  // namespace

std::unique_ptr<Service> makeStoreService() { return std::make_unique<StoreService>(); }

}  // namespace pps
