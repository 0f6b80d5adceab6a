/*
 * Checks name lookup and ping against loopback addresses. A lookup returns its addresses or an
 * error directly, while a ping may still be running when start returns and is polled through
 * waitDone. A ping accepts only a numeric address: given a name, it is done at once with a time of
 * -1.
 */
#include "engine/net/Dns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(DnsTest, LookupOfLoopbackNames) {
    auto numeric = eng::Dns::lookup("127.0.0.1");
    ASSERT_TRUE(numeric.ok()) << numeric.error;
    EXPECT_EQ(numeric.addresses, std::vector<std::string>{"127.0.0.1"});

    auto local = eng::Dns::lookup("localhost");
    ASSERT_TRUE(local.ok()) << local.error;
    // Which loopback address comes back depends on the machine's setup, so either is accepted.
    EXPECT_TRUE(contains(local.addresses, "127.0.0.1") || contains(local.addresses, "::1"));

    auto empty = eng::Dns::lookup("");
    EXPECT_FALSE(empty.ok());
    EXPECT_TRUE(empty.addresses.empty());
}

bool waitDone(const eng::Ping& ping) {
    // A steady clock keeps the limit right if the system time changes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ping.isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ping.isDone();
}

TEST(DnsTest, PingReachesLoopback) {
    eng::Ping ping = eng::Ping::start("127.0.0.1");
    EXPECT_EQ(ping.address(), "127.0.0.1");
    ASSERT_TRUE(waitDone(ping));
    EXPECT_GE(ping.timeMs(), 0);
}

TEST(DnsTest, PingOfANameFailsWithoutLookingItUp) {
    eng::Ping ping = eng::Ping::start("localhost");
    EXPECT_TRUE(ping.isDone());
    EXPECT_EQ(ping.timeMs(), -1);
}

}  // namespace
