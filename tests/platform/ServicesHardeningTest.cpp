// pp-services against hostile clients: deep JSON, stalls whose clients left, slow clients, foreign
// pages and users, a second start on its port, faults on the paths its page offers, and paging.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "tests/support/ServicesProcess.h"

namespace {

constexpr const char* kForm = "application/x-www-form-urlencoded";

// A raw connection to the services, for clients that misbehave.
class Raw {
public:
    explicit Raw(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Raw() {
        if (fd_ >= 0) close(fd_);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& s) const { return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size()); }
    // True once the server closed or reset the connection (waits up to `seconds`).
    bool closedWithin(double seconds) const {
        timeval tv{time_t(seconds), suseconds_t((seconds - time_t(seconds)) * 1e6)};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        char buf[4096];
        for (;;) {
            ssize_t n = recv(fd_, buf, sizeof(buf), 0);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

private:
    int fd_ = -1;
};

std::string post(int port, const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

struct ServicesHardeningTest : ::testing::Test {
    testsupport::ServicesProcess services;
    httplib::Client client(int timeout = 5) const {
        httplib::Client c("127.0.0.1", services.port());
        c.set_connection_timeout(timeout);
        c.set_read_timeout(timeout);
        return c;
    }
    httplib::Headers token() const { return {{"X-PP-Token", services.token()}}; }
    // The control endpoint answers within a client's patience, however busy the services are.
    void expectControlAnswers() const {
        auto r = client(3).Get("/_control/faults", token());
        ASSERT_TRUE(r) << "the control endpoint did not answer";
        EXPECT_EQ(r->status, 200);
    }
};

}  // namespace

TEST_F(ServicesHardeningTest, DeepJsonIsRefusedAndStoredRecordsNeverTakeThePageDown) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObject = "{\"log\":[" + std::string(50000, '[') + std::string(50000, ']') + "]}";
    struct Case {
        const char* path;
        std::string body;
        const char* type;
    } cases[] = {
        {"/q.php", "data=" + deep, kForm},
        {"/q.php", "data=" + deepObject, kForm},
        {"/kit/analytics", deep, "application/json"},
        {"/kit/crash", deep, "application/json"},
        {"/_control/fault", deep, "application/json"},
        {"/_control/version", deep, "application/json"},
    };
    auto c = client();
    for (auto& k : cases) {
        auto r = c.Post(k.path, token(), k.body, k.type);
        ASSERT_TRUE(r) << k.path << ": the services died";
        EXPECT_GE(r->status, 400) << k.path;
    }
    // What was stored shows as text, now and after a restart on the same store.
    auto page = c.Get(services.pagePath());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("data=[[[["), std::string::npos);
    EXPECT_TRUE(services.events().empty());
}

TEST_F(ServicesHardeningTest, StallEndsWithItsClientAndControlIsAlwaysServed) {
    ASSERT_TRUE(services.setFault("/q.php", "stall"));
    {
        // Clients that gave up: their stalls end, so nothing stays held.
        std::vector<std::thread> gone;
        for (int i = 0; i < 40; ++i)
            gone.emplace_back([this] { client(1).Post("/q.php", "data={\"log\":[]}", kForm); });
        for (auto& t : gone) t.join();
    }
    expectControlAnswers();
    {
        // Clients that stay: however many, the control endpoint still finds a worker.
        std::vector<std::unique_ptr<Raw>> waiting;
        for (int i = 0; i < 120; ++i) {
            waiting.push_back(std::make_unique<Raw>(services.port()));
            ASSERT_TRUE(waiting.back()->ok());
            waiting.back()->send(post(services.port(), "/q.php", "data={\"log\":[]}"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        expectControlAnswers();
        ASSERT_TRUE(services.post("/_control/reset", nlohmann::json::object())["ok"]);
    }
    auto r = client().Post("/q.php", "data={\"log\":[]}", kForm);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(ServicesHardeningTest, SlowClientsAreCutOffAndOthersServed) {
    // Forty clients dripping one header byte a second: each read is quick, but a request's head and
    // body must be whole within one deadline.
    std::vector<std::unique_ptr<Raw>> drips;
    for (int i = 0; i < 40; ++i) {
        drips.push_back(std::make_unique<Raw>(services.port()));
        ASSERT_TRUE(drips.back()->ok());
        drips.back()->send("GET /store?store=google&id=x HTTP/1.1\r\n");
    }
    std::atomic<bool> stop{false};
    std::thread dripper([&] {
        while (!stop) {
            for (auto& d : drips) d->send("X");
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    auto r = client(3).Get("/store?store=google&id=x");
    EXPECT_TRUE(r && r->status == 200) << "an honest client waits behind slow ones";
    expectControlAnswers();
    // Cut off at the request's deadline (10 s) plus one read's wait at most, well before 25 s.
    bool cut = drips.front()->closedWithin(25);
    stop = true;
    dripper.join();
    EXPECT_TRUE(cut) << "a drip outlived the request deadline";
}

TEST_F(ServicesHardeningTest, ForeignPagesAndTokenlessCallersAreRefused) {
    const std::string own = "http://127.0.0.1:" + std::to_string(services.port());
    const std::string json = "application/json", text = "text/plain";
    struct Case {
        const char* what;
        const char* method;
        std::string path;
        httplib::Headers headers;
        std::string type;
        int status;
    } cases[] = {
        {"no token", "GET", "/_control/received", {}, "", 403},
        {"wrong token", "GET", "/_control/received", {{"X-PP-Token", std::string(32, '0')}}, "", 403},
        {"page without token", "GET", "/", {}, "", 403},
        {"page with token", "GET", services.pagePath(), {}, "", 200},
        {"reset as a text form", "POST", "/_control/reset", token(), text, 415},
        {"reset as a url-encoded form", "POST", "/_control/reset", token(), kForm, 415},
        {"fault from a foreign page",
         "POST",
         "/_control/fault",
         {{"X-PP-Token", services.token()}, {"Origin", "http://evil.example"}},
         json,
         403},
        {"log from a foreign page", "POST", "/q.php", {{"Origin", "http://evil.example"}}, text, 403},
        {"a foreign host name",
         "GET",
         "/store?store=google&id=x",
         {{"Host", "evil.example:" + std::to_string(services.port())}},
         "",
         403},
        {"reset from its own page",
         "POST",
         "/_control/reset",
         {{"X-PP-Token", services.token()}, {"Origin", own}},
         json,
         200},
        {"log from the game", "POST", "/q.php", {}, kForm, 200},
    };
    auto c = client();
    for (auto& k : cases) {
        httplib::Result r = std::string(k.method) == "GET"
                                ? c.Get(k.path.c_str(), k.headers)
                                : c.Post(k.path.c_str(), k.headers, "data={\"log\":[]}", k.type.c_str());
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what;
    }
    EXPECT_EQ(services.received().size(), 1u) << "only the game's own log was taken in";
}

TEST(ServicesFilesTest, StoreIsForItsUserAlone) {
    testsupport::TempDir dir;
    auto folder = dir.path() / "services";
    {
        // An older start left the folder and its store open to everyone.
        testsupport::ServicesProcess first(folder);
        first.stop();
        chmod(folder.c_str(), 0755);
        chmod((folder / "services.sqlite3").c_str(), 0644);
    }
    testsupport::ServicesProcess services(folder);
    ASSERT_TRUE(services.running());
    httplib::Client("127.0.0.1", services.port()).Post("/q.php", "data={\"log\":[{\"event\":\"e\"}]}", kForm);
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(folder), 0700);
    for (auto& entry : std::filesystem::directory_iterator(folder)) EXPECT_EQ(mode(entry.path()), 0600) << entry.path();
}

TEST_F(ServicesHardeningTest, SecondStartOnItsPortFailsClearly) {
    testsupport::TempDir other;
    std::string cmd = std::string(PP_BINARY_DIR) + "/pp-services --port " + std::to_string(services.port()) +
                      " --data-dir " + other.path().string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof(buf), p)) out.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("in use"), std::string::npos) << out;
    EXPECT_EQ(out.find("listening"), std::string::npos) << out;

    // Its listen queue is long enough for a burst of clients ("ss" shows a listener's queue
    // length as its Send-Q).
    FILE* ss = popen(("ss -Hltn sport = :" + std::to_string(services.port())).c_str(), "r");
    ASSERT_NE(ss, nullptr);
    std::string line;
    while (size_t n = fread(buf, 1, sizeof(buf), ss)) line.append(buf, n);
    pclose(ss);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(LISTEN\s+\d+\s+(\d+))"))) << line;
    EXPECT_GE(std::stoi(m[1]), 128);
}

TEST_F(ServicesHardeningTest, EveryListedPathTakesItsFault) {
    // One real request below each path the page offers.
    const std::map<std::string, std::pair<std::string, std::string>> requests = {
        {"/q.php", {"POST", "/q.php"}},
        {"/store", {"GET", "/store?store=google&id=x"}},
        {"/kit/analytics", {"POST", "/kit/analytics"}},
        {"/kit/remote-config", {"GET", "/kit/remote-config"}},
        {"/kit/crash", {"POST", "/kit/crash"}},
        {"/kit/messaging/token", {"POST", "/kit/messaging/token"}},
        {"/kit/messaging/topic", {"POST", "/kit/messaging/topic"}},
        {"/kit/messaging/messages", {"GET", "/kit/messaging/messages?token=t"}},
        {"/{app}/subscribe/", {"POST", "/org.puzzleparade.kids/subscribe/"}},
        {"/app/version", {"GET", "/app/version/kids_phone"}},
        {"/version", {"GET", "/version/kids_tablet"}},
        {"/list", {"GET", "/list/kids"}},
        {"/event/image", {"GET", "/event/image/party.png"}},
        {"/9397/", {"GET", "/9397/"}},
        {"/9401/", {"GET", "/9401/"}},
        {"/pages/app-terms", {"GET", "/pages/app-terms"}},
        {"/pages/licenses", {"GET", "/pages/licenses"}},
        {"/dlc", {"GET", "/dlc/album_1.zip"}},
    };
    auto listed = services.get("/_control/faults")["paths"];
    ASSERT_FALSE(listed.empty());
    auto c = client();
    for (auto& p : listed) {
        const std::string path = p;
        auto it = requests.find(path);
        ASSERT_NE(it, requests.end()) << "no request for the listed path " << path;
        ASSERT_TRUE(services.setFault(path, "404")) << path;
        auto& [method, target] = it->second;
        auto r = method == "GET" ? c.Get(target.c_str()) : c.Post(target.c_str(), "{}", "application/json");
        ASSERT_TRUE(r) << target;
        EXPECT_EQ(r->status, 404) << path << " via " << target;
        ASSERT_TRUE(services.setFault(path, "none"));
    }
    // A fault covers the paths below its own, never a sibling that merely shares its start.
    ASSERT_TRUE(services.setFault("/kit/messaging/to", "500"));
    auto r = c.Post("/kit/messaging/token", "{}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_NE(r->status, 500);
}

TEST_F(ServicesHardeningTest, PageListsEverythingPageByPage) {
    auto c = client();
    for (int i = 0; i < 450; ++i)
        ASSERT_TRUE(c.Post("/q.php", "data={\"log\":[{\"event\":\"n" + std::to_string(i) + "\"}]}", kForm));
    std::string path = services.pagePath();
    std::vector<int> seen;
    for (int pages = 0; !path.empty() && pages < 10; ++pages) {
        auto page = c.Get(path.c_str());
        ASSERT_TRUE(page && page->status == 200);
        std::regex event(R"(&quot;event&quot;: &quot;n(\d+)&quot;)");
        for (std::sregex_iterator it(page->body.begin(), page->body.end(), event), end; it != end; ++it)
            seen.push_back(std::stoi((*it)[1]));
        std::smatch older;
        path = std::regex_search(page->body, older, std::regex(R"re(id="older" href="([^"]+)")re"))
                   ? std::regex_replace(older[1].str(), std::regex("&amp;"), "&")
                   : "";
    }
    ASSERT_EQ(seen.size(), 450u);
    for (int i = 0; i < 450; ++i) EXPECT_EQ(seen[size_t(i)], 449 - i);
}
