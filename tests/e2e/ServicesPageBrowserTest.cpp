// The services' page in a real browser (headless chromium through chromedriver): it loads with
// its token, lists what the game sent, its buttons set and clear faults, and a hostile stored
// string shows as text and runs nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/support/Browser.h"
#include "tests/support/ServicesProcess.h"

namespace {

const char* kHostile = "<img src=x onerror=\"window.pwned=1\"><script>window.pwned=2</script>";

}  // namespace

TEST(ServicesPageBrowserTest, PageListsWhatWasSentAndItsButtonsWork) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    httplib::Client game("127.0.0.1", services.port());
    nlohmann::json log = {{"log", {{{"event", "start_app"}, {"time", "2027-01-04 10:00:00"}}, {{"event", kHostile}}}}};
    ASSERT_TRUE(game.Post("/q.php", "data=" + log.dump(), "application/x-www-form-urlencoded"));

    testsupport::Browser browser;
    ASSERT_TRUE(browser.ok()) << browser.error();

    // Without the token the page shows nothing the game sent.
    ASSERT_TRUE(browser.open(services.origin() + "/"));
    EXPECT_EQ(browser.run("return document.body.innerText.includes('start_app')"), false);

    ASSERT_TRUE(browser.open(services.origin() + services.pagePath()));
    ASSERT_TRUE(browser.waitFor("return document.readyState === 'complete'"));
    EXPECT_EQ(browser.run("return document.title"), "Puzzle Parade local services");
    EXPECT_EQ(browser.run("return document.querySelectorAll('.row').length"), 1);
    EXPECT_EQ(browser.run("return document.querySelector('.row pre').innerText.includes('start_app')"), true);
    // The hostile event is text on the page: no element made of it, no script of it run.
    EXPECT_EQ(browser.run("return document.querySelector('.row pre').innerText.includes('<script>window.pwned=2')"),
              true);
    EXPECT_EQ(browser.run("return document.querySelectorAll('pre img, pre script').length"), 0);
    EXPECT_EQ(browser.run("return typeof window.pwned"), "undefined");

    // The fault form, as a tester uses it: choose, press Set; the page reloads showing it.
    ASSERT_TRUE(browser.run("document.querySelector('#fault [name=path]').value = '/q.php';"
                            "document.querySelector('#fault [name=fault]').value = '500'; return true;") == true);
    ASSERT_TRUE(browser.click("#set"));
    ASSERT_TRUE(
        browser.waitFor("return document.readyState === 'complete' && "
                        "document.querySelector('#faults').innerText.includes('500')"));
    EXPECT_EQ(services.get("/_control/faults")["faults"]["/q.php"], "500");
    auto r = game.Post("/q.php", "data={\"log\":[]}", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);

    ASSERT_TRUE(browser.click("#clear"));
    ASSERT_TRUE(
        browser.waitFor("return document.readyState === 'complete' && "
                        "!document.querySelector('#faults').innerText.includes('500')"));
    EXPECT_TRUE(services.get("/_control/faults")["faults"].empty());

    ASSERT_TRUE(browser.click("#forget"));
    ASSERT_TRUE(
        browser.waitFor("return document.readyState === 'complete' && "
                        "document.querySelectorAll('.row').length === 0"));
    EXPECT_TRUE(services.received().empty());
}
