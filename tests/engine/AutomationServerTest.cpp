// The automation transport against raw loopback clients: the hello with the token comes first,
// strangers are turned away before the main thread sees a line, idle clients are dropped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationServer.h"

using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A bare client: connect, send bytes, read one line (empty when the server closed or was silent).
struct Raw {
    explicit Raw(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~Raw() { ::close(fd); }
    void send(const std::string& s) { ASSERT_EQ(::send(fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size())); }
    std::string line(int timeoutMs = 5000) {
        std::string out;
        char c;
        while (true) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || ::recv(fd, &c, 1, 0) != 1) return out.empty() ? "" : out;
            if (c == '\n') return out;
            out += c;
        }
    }
    bool closedByServer(int timeoutMs = 5000) {
        pollfd p{fd, POLLIN, 0};
        char c;
        return ::poll(&p, 1, timeoutMs) == 1 && ::recv(fd, &c, 1, 0) == 0;
    }
    int fd = -1;
};

std::string hello(const std::string& token) { return json{{"cmd", "hello"}, {"token", token}}.dump() + "\n"; }

// Answers every request with {"ok":true,"echo":<line>} on a thread standing in for the main loop.
struct Echo {
    explicit Echo(eng::AutomationServer& s)
        : server(s), thread([this] {
              while (!done) {
                  if (!server.waitForRequest(20ms)) continue;
                  if (auto line = server.takeRequest()) {
                      ++served;
                      server.answer(json{{"ok", true}, {"echo", *line}}.dump());
                  }
              }
          }) {}
    ~Echo() {
        done = true;
        thread.join();
    }
    eng::AutomationServer& server;
    std::atomic<bool> done{false};
    std::atomic<int> served{0};
    std::thread thread;
};

}  // namespace

TEST(AutomationServer, OnlyAClientWithTheTokenGetsItsRequestsServed) {
    eng::AutomationServer server;
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;
    ASSERT_EQ(server.token().size(), 32u);
    Echo echo(server);

    // Each of these as a first line is answered with an error and the connection is closed.
    const std::string strangers[] = {
        "{\"cmd\":\"scene\"}\n",
        hello(""),
        hello(std::string(32, '0')),
        hello(server.token().substr(0, 31)),
        "{\"cmd\":\"hello\",\"token\":5}\n",
        "not json\n",
        "{\"cmd\":\"hello\"}\n{\"cmd\":\"scene\"}\n",
    };
    for (const std::string& first : strangers) {
        Raw c(server.port());
        c.send(first);
        json a = json::parse(c.line(), nullptr, false);
        EXPECT_EQ(a["ok"], false) << first;
        EXPECT_TRUE(c.closedByServer()) << first;
    }
    EXPECT_EQ(echo.served, 0) << "no stranger's line reached the main thread";

    // The hello and a request in one packet: both answered, in order.
    Raw c(server.port());
    c.send(hello(server.token()) + "{\"cmd\":\"scene\"}\n");
    EXPECT_EQ(json::parse(c.line()), (json{{"ok", true}}));
    EXPECT_EQ(json::parse(c.line())["echo"], "{\"cmd\":\"scene\"}");
    EXPECT_EQ(echo.served, 1);

    eng::AutomationServer other;
    ASSERT_TRUE(other.start(0, error)) << error;
    EXPECT_NE(other.token(), server.token()) << "each channel draws its own token";
}

TEST(AutomationServer, SilentOrTricklingClientsAreDroppedSoTheNextOneIsServed) {
    eng::AutomationServer server;
    server.setTimeouts(300ms, 600ms);
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;
    Echo echo(server);

    {
        Raw silent(server.port());  // never says hello
        EXPECT_EQ(json::parse(silent.line(), nullptr, false)["ok"], false);
        EXPECT_TRUE(silent.closedByServer());
    }
    {
        // Says hello, then sends a byte of an unfinished line now and then: idle all the same.
        Raw trickle(server.port());
        trickle.send(hello(server.token()));
        EXPECT_EQ(json::parse(trickle.line())["ok"], true);
        auto began = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(150ms);
            ::send(trickle.fd, "{", 1, MSG_NOSIGNAL);
        }
        std::string last = trickle.line();
        EXPECT_NE(last.find("idle"), std::string::npos) << last;
        EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
    }
    // A client queued behind an idle one is served once that one is dropped.
    Raw holder(server.port());
    holder.send(hello(server.token()));
    EXPECT_EQ(json::parse(holder.line())["ok"], true);
    Raw next(server.port());
    next.send(hello(server.token()) + "{\"cmd\":\"scene\"}\n");
    EXPECT_EQ(json::parse(next.line(5000), nullptr, false)["ok"], true);
    EXPECT_EQ(json::parse(next.line(5000), nullptr, false)["echo"], "{\"cmd\":\"scene\"}");
}

TEST(AutomationServer, AFloodOfSilentConnectionsNeverKeepsTheOwnerOut) {
    eng::AutomationServer server;
    std::string error;
    ASSERT_TRUE(server.start(0, error)) << error;
    Echo echo(server);
    // Another local user holds hundreds of connections open without a word, and one sends an
    // endless first line.
    std::vector<std::unique_ptr<Raw>> flood;
    for (int i = 0; i < 300; ++i) flood.push_back(std::make_unique<Raw>(server.port()));
    Raw endless(server.port());
    endless.send(std::string(eng::AutomationServer::kMaxHello + 10, 'x'));
    EXPECT_EQ(json::parse(endless.line(1000), nullptr, false)["ok"], false);
    pollfd p{endless.fd, POLLIN, 0};
    char c;
    EXPECT_TRUE(::poll(&p, 1, 1000) == 1 && ::recv(endless.fd, &c, 1, 0) <= 0)
        << "a first line past the hello's size is cut off (closed or reset)";

    for (int round = 0; round < 3; ++round) {
        // Served at once: before, the owner waited behind every silent one's hello timeout.
        Raw owner(server.port());
        owner.send(hello(server.token()) + "{\"cmd\":\"scene\"}\n");
        EXPECT_EQ(json::parse(owner.line(3000), nullptr, false)["ok"], true) << "round " << round;
        EXPECT_EQ(json::parse(owner.line(3000), nullptr, false)["echo"], "{\"cmd\":\"scene\"}");
        flood.push_back(std::make_unique<Raw>(server.port()));
    }
}
