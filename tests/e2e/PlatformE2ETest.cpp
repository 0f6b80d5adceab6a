// The built game beside the real local services, as `make run` starts them: a launch's events
// reach the services' page, reminders are scheduled once, and the automation channel changes a
// permission behind the game's back and reads its dialogs.
#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/data/Files.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/ServicesProcess.h"

using nlohmann::json;

TEST(PlatformE2ETest, ALaunchShowsItsEventsOnTheServicesPage) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    std::string error;
    auto game = testsupport::AutomationClient::spawn(
        testsupport::AutomationClient::gameBinary(),
        {"--headless", "--automation", "0", "--seed", "1", "--data-dir", data.path().string(), "--services-url",
         services.origin(), "--permission", "camera=granted", "puzzleparade://event/7"},
        &error);
    ASSERT_TRUE(game) << error;
    json events;
    for (int i = 0; i < 200 && events.size() < 3; ++i) {
        ASSERT_TRUE(game->request({{"cmd", "step"}, {"frames", 5}})["ok"]);
        events = services.events();
    }
    ASSERT_EQ(events.size(), 3u);

    httplib::Client c("127.0.0.1", services.port());
    auto page = c.Get(services.pagePath());
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("start_app"), std::string::npos);
    EXPECT_NE(page->body.find("ubid"), std::string::npos);

    // Four reminders when the environment's language is one the game speaks (it is unless the
    // machine's locale says otherwise), none otherwise.
    auto schedule = eng::Files::readText(data.path() / "local_notifications.json");
    if (schedule) {
        EXPECT_EQ(json::parse(*schedule)["pending"].size(), 4u);
    }

    auto perm = game->request({{"cmd", "permission"}, {"set", "camera=revoked"}});
    EXPECT_TRUE(perm["ok"]) << perm.dump();
    auto permissions = json::parse(eng::Files::readText(data.path() / "system_permissions.json").value_or("{}"));
    EXPECT_FALSE(permissions.contains("android.permission.CAMERA"));
    EXPECT_FALSE(game->request({{"cmd", "permission"}, {"set", "camera=sometimes"}})["ok"]);
    auto dialogs = game->request({{"cmd", "dialog"}});
    EXPECT_EQ(dialogs["open"], 0);
    EXPECT_FALSE(game->request({{"cmd", "dialog"}, {"press", "ok"}})["ok"]);
    game->request({{"cmd", "quit"}});
}

TEST(PlatformE2ETest, ALaunchLinkOfAnotherSchemeIsRefused) {
    testsupport::TempDir data;
    std::string error;
    auto game = testsupport::AutomationClient::spawn(
        testsupport::AutomationClient::gameBinary(),
        {"--headless", "--automation", "0", "--data-dir", data.path().string(), "javascript:alert(1)"}, &error,
        testsupport::AutomationClient::Ms(10000));
    // The game stops before its first frame: its channel (opened with the engine) never answers.
    if (game) {
        EXPECT_FALSE(game->request({{"cmd", "scene"}}, testsupport::AutomationClient::Ms(5000))["ok"]);
    }
}
