// pp-services on its own: the log body taken exactly as sent, the page, the control endpoint, the
// store page.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/support/ServicesProcess.h"

namespace {

// Sends plain HTTP requests to a services process that each test starts for itself, and compares
// the answers with what the control calls report. Log bodies go to /q.php; events() then gives the
// entries taken from them, and received() the requests as they came. setFault() changes how a path
// answers until another fault or a reset replaces it.
struct ServicesTest : ::testing::Test {
    testsupport::ServicesProcess services;
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", services.port());
        // A server that stays silent fails the test after five seconds instead of hanging it.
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
    // The header announces a form, where '+' would turn into a space and '%41' into 'A'; the
    // stored body must still equal the sent one byte for byte.
    auto r = c.Post("/q.php", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "OK");
    auto events = services.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "start_app");
    auto got = services.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["body"], body);

    // In turn: no body, nothing after the prefix, percent-encoded JSON that nobody decodes, a
    // wrong prefix, and a log that is not an array.
    for (const char* bad : {"", "data=", "data=%7B%22log%22%3A%5B%5D%7D", "json={\"log\":[]}", "data={\"log\":1}"}) {
        auto b = c.Post("/q.php", bad, "application/x-www-form-urlencoded");
        ASSERT_TRUE(b) << bad;
        EXPECT_EQ(b->status, 400) << bad;
    }
    EXPECT_EQ(services.events().size(), 1u);
    // One accepted body and five refused ones make six, while the event count stays at one.
    EXPECT_EQ(services.received().size(), 6u) << "refused bodies are kept too, for the page";
}

TEST_F(ServicesTest, PageListsNewestFirstEscaped) {
    auto c = client();
    c.Post("/q.php", "data={\"log\":[{\"event\":\"alpha-event\"}]}", "application/x-www-form-urlencoded");
    c.Post("/q.php", "data={\"log\":[{\"event\":\"<script>second</script>\"}]}", "application/x-www-form-urlencoded");
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    auto second = page->body.find("&lt;script&gt;second");
    auto first = page->body.find("alpha-event");
    EXPECT_NE(second, std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    // Both values are offsets into the page, so the later event having the smaller one means
    // newest first.
    EXPECT_LT(second, first);
}

TEST_F(ServicesTest, ControlEndpointChoosesAndClearsFaults) {
    EXPECT_FALSE(services.setFault("/q.php", "teapot"));
    auto answer = services.post("/_control/fault", {{"path", "/q.php"}});
    // The default of true makes an answer without an ok member fail here as well.
    EXPECT_FALSE(answer.value("ok", true));
    ASSERT_TRUE(services.setFault("/q.php", "500"));
    auto c = client();
    auto r = c.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    ASSERT_TRUE(services.setFault("/q.php", "html"));
    r = c.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->get_header_value("Content-Type").find("text/html"), std::string::npos);
    ASSERT_TRUE(services.setFault("/q.php", "refused"));
    r = c.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    // An httplib result is false when no response came at all; the 500 above still gave a true
    // one.
    EXPECT_FALSE(r) << "no answer at all";
    EXPECT_EQ(services.get("/_control/faults")["faults"]["/q.php"], "refused");
    // The reset has to drop both the fault and the kept requests, after which the same post is
    // accepted again.
    services.post("/_control/reset", {{"store", true}});
    EXPECT_TRUE(services.get("/_control/faults")["faults"].empty());
    EXPECT_TRUE(services.received().empty());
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
