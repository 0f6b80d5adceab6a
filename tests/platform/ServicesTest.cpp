// pp-services on its own: the log body taken exactly as sent, the page, the control endpoint, the
// store page.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "tests/support/ServicesProcess.h"

namespace {

struct ServicesTest : ::testing::Test {
    testsupport::ServicesProcess services;
    // Builds a new client on the port this service got. The read timeout of 5 s bounds how long a
    // silent service can hold up a test.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", services.port());
        c.set_read_timeout(5);
        return c;
    }
};

}  // namespace

TEST_F(ServicesTest, LogBodyIsTakenAsSentWithoutFormDecoding) {
    auto c = client();
    // '+', '&' and '%41' must survive: the JSON after "data=" is not form-decoded.
    std::string body =
        "data={\n  \"cms_id\": \"a+b&c%41\",\n  \"log\": [{\"event\": \"start_app\", \"time\": \"t\"}]\n}";
    // The content type announces a form, so ordinary form handling would turn '+' into a space,
    // cut the body at '&' and turn '%41' into 'A'.
    auto r = c.Post("/q.php", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "OK");
    auto events = services.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "start_app");
    auto got = services.received();
    ASSERT_EQ(got.size(), 1u);
    // Compared as a whole string, newlines and spaces included, so a body that was parsed and
    // written out again would not pass.
    EXPECT_EQ(got[0]["body"], body);

    // Refused in turn: an empty body, a prefix with nothing after it, JSON that is still
    // percent-encoded, another field name, and a "log" that is not an array.
    for (const char* bad : {"", "data=", "data=%7B%22log%22%3A%5B%5D%7D", "json={\"log\":[]}", "data={\"log\":1}"}) {
        auto b = c.Post("/q.php", bad, "application/x-www-form-urlencoded");
        ASSERT_TRUE(b) << bad;
        EXPECT_EQ(b->status, 400) << bad;
    }
    EXPECT_EQ(services.events().size(), 1u);
    // One accepted body plus the five refused ones; the event count above stays at 1.
    EXPECT_EQ(services.received().size(), 6u) << "refused bodies are kept too, for the page";
}

TEST_F(ServicesTest, PageListsNewestFirstEscaped) {
    auto c = client();
    c.Post("/q.php", "data={\"log\":[{\"event\":\"alpha-event\"}]}", "application/x-www-form-urlencoded");
    c.Post("/q.php", "data={\"log\":[{\"event\":\"<script>second</script>\"}]}", "application/x-www-form-urlencoded");
    auto page = c.Get(services.pagePath());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    auto second = page->body.find("&lt;script&gt;second");
    auto first = page->body.find("alpha-event");
    EXPECT_NE(second, std::string::npos);
    // Holds for the whole page, so the page's own markup may not contain a plain script tag
    // either.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    // The event posted later must stand nearer the top, which means a smaller offset in the page
    // text.
    EXPECT_LT(second, first);
}

TEST_F(ServicesTest, ControlEndpointChoosesAndClearsFaults) {
    EXPECT_FALSE(services.setFault("/q.php", "teapot"));
    auto answer = services.post("/_control/fault", {{"path", "/q.php"}});
    // The default is true, so an answer without an "ok" field fails here instead of passing as a
    // refusal.
    EXPECT_FALSE(answer.value("ok", true));
    ASSERT_TRUE(services.setFault("/q.php", "500"));
    auto c = client();
    auto r = c.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    // Set over the "500" without a reset in between: a new choice for a path replaces the old one.
    ASSERT_TRUE(services.setFault("/q.php", "html"));
    r = c.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->get_header_value("Content-Type").find("text/html"), std::string::npos);
    ASSERT_TRUE(services.setFault("/q.php", "refused"));
    r = c.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    EXPECT_FALSE(r) << "no answer at all";
    EXPECT_EQ(services.get("/_control/faults")["faults"]["/q.php"], "refused");
    // With "store" true the reset drops the kept requests as well as the faults; both are checked
    // below.
    services.post("/_control/reset", {{"store", true}});
    EXPECT_TRUE(services.get("/_control/faults")["faults"].empty());
    EXPECT_TRUE(services.received().empty());
    // An empty log array is a valid body and gets 200, which shows that the path answers normally
    // again.
    r = c.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(ServicesTest, StorePageNamesTheApp) {
    auto c = client();
    auto r = c.Get("/store?store=google&id=org.puzzleparade.kids");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("org.puzzleparade.kids"), std::string::npos);
    EXPECT_NE(r->body.find("Google Play"), std::string::npos);
}

namespace {

// Builds a body as the service expects it: "data=" and then plain JSON. An empty id leaves
// "log_id" out of the entry. The time is fixed, so equal pairs give exactly equal entries in
// separate calls, which the resend test relies on.
std::string logBody(const std::vector<std::pair<std::string, std::string>>& entries) {
    nlohmann::json log = nlohmann::json::array();
    for (auto& [event, id] : entries) {
        nlohmann::json e = {{"event", event}, {"time", "2027-01-04 10:00:00"}};
        if (!id.empty()) e["log_id"] = id;
        log.push_back(e);
    }
    return "data=" + nlohmann::json{{"cms_id", "1"}, {"log", log}}.dump();
}

}  // namespace

TEST_F(ServicesTest, LargeFormBodyIsStoredWhole) {
    // A backlog of a few thousand events is one form body far past the library's 8 KB form limit.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 3000; ++i) entries.push_back({"play_" + std::to_string(i), ""});
    std::string body = logBody(entries);
    // Guards the premise of the test: an entry takes at least 47 bytes, so 3000 of them come to
    // more than 140000.
    ASSERT_GT(body.size(), 100000u);
    auto r = client().Post("/q.php", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    auto events = services.events();
    ASSERT_EQ(events.size(), 3000u);
    // The last entry shows that the tail was not cut off and that the order was kept.
    EXPECT_EQ(events[2999]["event"], "play_2999");
    EXPECT_EQ(services.received()[0]["body"], body);
}

TEST_F(ServicesTest, EventIdIsStoredOnce) {
    auto c = client();
    // Gives -1 when no answer came, so a lost connection shows up as a wrong status.
    auto post = [&](const std::string& body) {
        auto r = c.Post("/q.php", body, "application/x-www-form-urlencoded");
        return r ? r->status : -1;
    };
    EXPECT_EQ(post(logBody({{"a", "dev-1"}, {"b", "dev-2"}, {"plain", ""}})), 200);
    // The resend of a request whose answer was lost, plus one new event repeated inside it, and an
    // entry with a known id but other content (only a resend repeats an entry exactly): kept.
    EXPECT_EQ(
        post(logBody({{"a", "dev-1"}, {"b", "dev-2"}, {"plain", ""}, {"c", "dev-3"}, {"c", "dev-3"}, {"d", "dev-1"}})),
        200);
    auto events = services.events();
    std::vector<std::string> names;
    for (auto& e : events) names.push_back(e["event"]);
    // Of the second request, a and b are dropped as exact repeats, "plain" is stored again because
    // it has no id to compare, c is stored once, and d is kept although it reuses dev-1.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "plain", "plain", "c", "d"}));
    EXPECT_EQ(events[0]["log_id"], "dev-1");
    EXPECT_FALSE(events[2].contains("log_id"));
    // Index 0 is the newest request. Its three repeats are a, b and the second c.
    EXPECT_NE(services.received()[0]["note"].get<std::string>().find("3 already stored"), std::string::npos);
}

TEST(ServicesKillTest, KilledMidRequestStoresWholeRequestsOnly) {
    // SIGKILL while requests of many events are being stored: after a restart on the same store
    // every request kept has all of its events, never a part.
    testsupport::TempDir dir;
    // The rounds share one folder, so each new process has to open the store that the last kill
    // left behind.
    for (int round = 0; round < 8; ++round) {
        testsupport::ServicesProcess services(dir.path());
        ASSERT_TRUE(services.running());
        std::atomic<bool> done{false};
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t)
            senders.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", services.port());
                c.set_read_timeout(2);
                std::vector<std::pair<std::string, std::string>> entries;
                // The ids are empty on purpose: with repeated ids the entries would be dropped as
                // already stored and the count of 400 would not hold.
                for (int i = 0; i < 400; ++i) entries.push_back({"e" + std::to_string(t), ""});
                std::string body = logBody(entries);
                while (!done) c.Post("/q.php", body, "application/x-www-form-urlencoded");
            });
        // Waits from 150 ms up to 430 ms, so the kill lands at a different point of the work in
        // each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 40 * round));
        // Killed before done is set, so the senders are still posting at that moment. They are
        // joined before the locals they hold by reference go away.
        services.kill9();
        done = true;
        for (auto& s : senders) s.join();
    }
    testsupport::ServicesProcess services(dir.path());
    std::map<int64_t, size_t> perRequest;
    for (auto& e : services.events()) ++perRequest[e["received"].get<int64_t>()];
    auto received = services.get("/_control/received?limit=100000")["received"];
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(received.empty());
    for (auto& r : received) {
        if (r["service"] != "log") continue;
        EXPECT_EQ(r["note"], "400 event(s)");
        // An event's "received" value is the id of its request. A request without events reads as
        // 0 from the map and fails too.
        EXPECT_EQ(perRequest[r["id"].get<int64_t>()], 400u) << "request " << r["id"];
    }
}
