// Opening web addresses: only http and https pass; headless nothing is launched, the request is
// recorded in the trace.
#include <gtest/gtest.h>

#include "engine/core/Trace.h"
#include "platform/UrlOpener.h"
#include "tests/support/HeadlessEngine.h"

TEST(UrlOpenerTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8787/business", true},
        {"HTTPS://example.test/a?b=c#d", true},
        {"", false},
        {"http:", false},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"--help", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {"1_general_url", false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::UrlOpener::isAllowed(c.url), c.allowed) << c.url;
}

TEST(UrlOpenerTest, HeadlessRecordsInsteadOfLaunching) {
    testsupport::HeadlessEngine h;
    uint64_t mark = eng::Trace::lastMark();
    EXPECT_TRUE(plat::UrlOpener::open("http://127.0.0.1:8787/business"));
    EXPECT_FALSE(plat::UrlOpener::open("ftp://127.0.0.1/x"));
    std::vector<std::pair<std::string, bool>> seen;
    for (auto& e : eng::Trace::since(mark))
        if (e.kind == "open_url") seen.emplace_back(e.data["url"], e.data["opened"]);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"http://127.0.0.1:8787/business", true},
                                                               {"ftp://127.0.0.1/x", false}}));
}
