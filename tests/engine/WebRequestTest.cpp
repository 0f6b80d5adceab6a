/*
 * Runs web requests against an HTTP server owned by the test and checks how they end, what they
 * deliver and what reached the server. A request is built, configured, sent once and then driven
 * from the test's thread by polling until it is done; only then are its result, body and error
 * compared. The network side is shared static state, so a test that switches the offline flag or
 * the unload delay sets it again before it ends. Polling loops carry deadlines, so a request that
 * never finishes fails its test instead of blocking the run.
 */
#include "engine/net/WebRequest.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/net/NetworkThread.h"
#include "engine/net/Picture.h"
#include "tests/support/TestHttpServer.h"

using eng::NetworkThread;
using eng::WebRequest;
using eng::WebResult;
using testsupport::pumpUntilDone;
using testsupport::TestHttpServer;

namespace {

// GoogleTest builds a new fixture for each test, so the replies and the count of received requests
// start afresh with a new server.
class WebRequestTest : public ::testing::Test {
protected:
    // Waits 10 s longer than the request's own limit, so a stalled request can end by its own
    // timeout first: with totalSeconds = 1 the pump gives up only after 11 s. The request is
    // returned even if the wait failed, so callers still check the result.
    std::shared_ptr<WebRequest> fetch(const std::string& url, double totalSeconds = 10) {
        auto req = WebRequest::get(url);
        req->setTimeouts(5, totalSeconds);
        req->send();
        EXPECT_TRUE(pumpUntilDone(*req, totalSeconds + 10)) << url;
        return req;
    }
    // The length is compared first: a short or overlong body fails at once, and the loop stays
    // within the bytes.
    bool expectPattern(const std::vector<std::uint8_t>& bytes, size_t length) {
        if (bytes.size() != length) return false;
        for (size_t i = 0; i < length; ++i)
            if (bytes[i] != TestHttpServer::patternByte(i)) return false;
        return true;
    }
    // Lives until the test body has returned, so it outlasts the request handles the body holds in
    // local variables.
    TestHttpServer server;
};

TEST_F(WebRequestTest, OutcomesAreToldApart) {
    server.reply("/ok", 200, "hello");
    server.reply("/fail", 500, "server trouble");
    TestHttpServer::Reply redirect;
    redirect.status = 302;
    // A relative target, resolved against the address of the request; the final answer's 200 and
    // body are what the caller sees, not the 302.
    redirect.headers = {{"Location", "/ok"}};
    server.reply("/moved", redirect);
    TestHttpServer::Reply toFile;
    toFile.status = 302;
    // A redirect from HTTP to a local file must not be followed. The request ends as a connection
    // error, yet keeps the 302 that did arrive and has an empty body.
    toFile.headers = {{"Location", "file:///etc/hostname"}};
    server.reply("/to-file", toFile);

    int refusedPort;
    {
        // This server ends with the inner scope, before its port is used, so a connection to that
        // port is refused.
        TestHttpServer gone;
        refusedPort = gone.port();
    }
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusedPort) + "/ok";

    struct Case {
        std::string url;
        WebResult result;
        // 0 where no HTTP answer came at all. A 404 or 500 is an answer: it counts as a protocol
        // error, and its body stays readable.
        long code;
        std::string body;
    } cases[] = {
        {server.url("/ok"), WebResult::Success, 200, "hello"},
        {server.url("/fail"), WebResult::ProtocolError, 500, "server trouble"},
        {server.url("/unknown"), WebResult::ProtocolError, 404, "not found"},
        {server.url("/moved"), WebResult::Success, 200, "hello"},
        {server.url("/to-file"), WebResult::ConnectionError, 302, ""},
        {refused, WebResult::ConnectionError, 0, ""},
        {"file:///etc/hostname", WebResult::ConnectionError, 0, ""},
        {"not a url", WebResult::ConnectionError, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto req = fetch(c.url);
        EXPECT_EQ(req->result(), c.result) << webResultName(req->result()) << ": " << req->error();
        EXPECT_EQ(req->responseCode(), c.code);
        EXPECT_EQ(req->text(), c.body);
        // Checked in both directions: a failure must carry an error text and a success must not.
        EXPECT_EQ(req->error().empty(), c.result == WebResult::Success);
        // Done means full progress, even for a request that was refused or never had a usable
        // address.
        EXPECT_EQ(req->downloadProgress(), 1.0f);
    }
}

TEST_F(WebRequestTest, ResponseHeadersAreFoundInAnyCase) {
    TestHttpServer::Reply r;
    r.body = "{}";
    r.contentType = "application/json";
    r.headers = {{"X-Puzzle", "jigsaw"}};
    server.reply("/h", r);
    auto req = fetch(server.url("/h"));
    ASSERT_EQ(req->result(), WebResult::Success);
    EXPECT_EQ(req->responseHeader("content-type"), "application/json");
    EXPECT_EQ(req->responseHeader("x-PUZZLE"), "jigsaw");
    // A header that did not come reads as empty text and is no error.
    EXPECT_EQ(req->responseHeader("X-Missing"), "");
}

TEST_F(WebRequestTest, PostBodyAndHeadersArriveAsSent) {
    server.reply("/log", 200, "ok");
    std::string body = "{\"event\":\"start\"}";
    // The zero byte follows the 17 bytes of JSON. Code that took the body for a C string would
    // send 17 bytes instead of 17 + 1 + 5000 = 5018.
    body.push_back('\0');
    body += std::string(5000, 'x');  // long enough that libcurl would ask for 100-continue
    auto req = WebRequest::post(server.url("/log?x=1"), body, "application/json");
    req->setHeader("X-A", "b");
    {
        eng::LogCapture log;
        // The line break in the value would start a header line of its own. The header is dropped
        // whole and logged, so the server must see neither name.
        req->setHeader("X-Bad", "v\r\nX-Injected: 1");
        EXPECT_TRUE(log.contains("malformed header"));
    }
    req->send();
    ASSERT_TRUE(pumpUntilDone(*req));
    ASSERT_EQ(req->result(), WebResult::Success) << req->error();

    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    // The recorded path is without the query: "/log?x=1" was requested.
    EXPECT_EQ(got[0].path, "/log");
    EXPECT_EQ(got[0].body, body);
    EXPECT_EQ(got[0].header("content-type"), "application/json");
    EXPECT_EQ(got[0].header("x-a"), "b");
    EXPECT_FALSE(got[0].headers.count("x-injected"));
    EXPECT_FALSE(got[0].headers.count("x-bad"));
    // With an Expect header the client would hold the body back until the server sends an interim
    // answer, so it must be absent even for this long body.
    EXPECT_FALSE(got[0].headers.count("expect"));
}

TEST_F(WebRequestTest, StalledServersTimeOut) {
    server.stall("/silent");
    // Here the stall comes after part of the body has been sent. Timing out must discard that
    // part, so both paths end with no bytes.
    server.stallMidBody("/half", 100000, 5000);
    for (const char* path : {"/silent", "/half"}) {
        SCOPED_TRACE(path);
        auto req = fetch(server.url(path), /*totalSeconds=*/1);
        EXPECT_EQ(req->result(), WebResult::Timeout) << webResultName(req->result()) << ": " << req->error();
        EXPECT_TRUE(req->bytes().empty());
    }
}

TEST_F(WebRequestTest, TruncatedBodyIsAnError) {
    // The connection closes after 3000 of the 10000 bytes announced. The part that came is not
    // handed out as if it were the body.
    server.truncated("/cut", 10000, std::string(3000, 'z'));
    auto req = fetch(server.url("/cut"));
    EXPECT_EQ(req->result(), WebResult::ConnectionError) << webResultName(req->result());
    EXPECT_TRUE(req->bytes().empty());
}

TEST_F(WebRequestTest, SizeCapEndsInDataError) {
    server.large("/known", 100000);
    // Without an announced length the cap can only be noticed while the bytes come in; with one it
    // could be judged from the header. Both ways must give the same result.
    server.large("/chunked", 100000, 8192, 0, /*knownLength=*/false);
    struct Case {
        const char* path;
        // The largest length still accepted: a body of 100000 bytes passes a cap of 100000 and
        // fails one of 99999.
        std::int64_t cap;
        WebResult result;
    } cases[] = {
        {"/known", 99999, WebResult::DataError},
        {"/chunked", 99999, WebResult::DataError},
        {"/known", 100000, WebResult::Success},
        {"/chunked", 100000, WebResult::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.cap));
        auto req = WebRequest::get(server.url(c.path));
        req->setMaxBytes(c.cap);
        req->send();
        ASSERT_TRUE(pumpUntilDone(*req));
        EXPECT_EQ(req->result(), c.result) << req->error();
        if (c.result == WebResult::Success) {
            EXPECT_TRUE(expectPattern(req->bytes(), 100000));
        } else {
            EXPECT_TRUE(req->bytes().empty());
        }
    }
}

// A body bound for a file never lands in memory; the cap counts the bytes written, so an answer
// longer than its cap ends as it passes it, whatever length it announced (or none).
TEST_F(WebRequestTest, ABodyFileTakesTheBodyAsItArrivesUnderTheSameCap) {
    server.large("/known", 300000);
    server.large("/chunked", 300000, 8192, 0, /*knownLength=*/false);
    // A writable array, since mkdtemp replaces the X's in place; the file path is therefore built
    // after the call.
    char folder[] = "/tmp/pp-bodyfile-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string file = std::string(folder) + "/body.part";
    struct Case {
        const char* path;
        std::int64_t cap;
        WebResult result;
    } cases[] = {
        {"/known", 299999, WebResult::DataError},
        {"/chunked", 100000, WebResult::DataError},
        {"/known", 300000, WebResult::Success},
        {"/chunked", 300000, WebResult::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.cap));
        auto req = WebRequest::get(server.url(c.path));
        req->setMaxBytes(c.cap);
        // The cases share one file. The successes come after refused downloads and must match in
        // length and content, so leftovers of an earlier case would show.
        req->setBodyFile(file);
        req->send();
        ASSERT_TRUE(pumpUntilDone(*req));
        EXPECT_EQ(req->result(), c.result) << req->error();
        // Empty on success too, because the body is in the file.
        EXPECT_TRUE(req->bytes().empty());
        // A file that was never written counts as empty: fine after a refusal, where up to cap
        // bytes may be left, but a failure where the whole body is expected.
        auto text = eng::Files::readText(file).value_or("");
        std::vector<std::uint8_t> written(text.begin(), text.end());
        if (c.result == WebResult::Success)
            EXPECT_TRUE(expectPattern(written, 300000));
        else
            EXPECT_LE(static_cast<std::int64_t>(written.size()), c.cap);
    }
    std::filesystem::remove_all(folder);
}

// Offline, a request is done at once and nothing reaches the server.
TEST_F(WebRequestTest, OfflineNothingLeaves) {
    server.reply("/x", 200, "hello");
    NetworkThread::setOffline(true);
    auto req = WebRequest::post(server.url("/x"), "data");
    req->send();
    // No polling before this check: offline, send() itself finishes the request.
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->result(), WebResult::ConnectionError);
    NetworkThread::setOffline(false);
    // Back online, one poll gives a request that had merely been held back the chance to leave
    // before the server's count is read.
    NetworkThread::pollMain();
    EXPECT_EQ(server.receivedCount(), 0u);
    EXPECT_EQ(fetch(server.url("/x"))->text(), "hello");
}

TEST_F(WebRequestTest, ProgressRisesToOneOnALargeBody) {
    // 2,097,152 bytes, so that the transfer spans a number of polls and values between 0 and 1 can
    // be seen.
    const size_t length = 2 << 20;
    server.large("/big", length, 32 * 1024, 0.003);
    auto req = WebRequest::get(server.url("/big"));
    req->send();
    std::vector<float> seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls by hand, not with pumpUntilDone, in order to read the progress after every poll.
    while (!req->isDone() && std::chrono::steady_clock::now() < deadline) {
        NetworkThread::pollMain();  // one frame
        seen.push_back(req->downloadProgress());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(req->result(), WebResult::Success) << req->error();
    EXPECT_TRUE(expectPattern(req->bytes(), length));
    EXPECT_EQ(req->downloadProgress(), 1.0f);
    // Equal neighbours are allowed, as a poll may bring nothing new; only a fall would break the
    // order.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // A set, so repeated values count once. At least three different ones show that progress moves
    // in steps and does not jump from 0 to 1.
    std::set<float> between;
    for (float p : seen) {
        if (p > 0 && p < 1) between.insert(p);
    }
    EXPECT_GE(between.size(), 3u);
}

TEST_F(WebRequestTest, UnknownLengthProgressStaysZeroUntilDone) {
    server.large("/stream", 256 * 1024, 16 * 1024, 0.002, /*knownLength=*/false);
    auto req = WebRequest::get(server.url("/stream"));
    req->send();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!req->isDone() && std::chrono::steady_clock::now() < deadline) {
        NetworkThread::pollMain();
        // Asked again because the poll just made may have finished the request, and then the
        // progress is 1.
        if (!req->isDone()) {
            ASSERT_EQ(req->downloadProgress(), 0.0f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(req->result(), WebResult::Success) << req->error();
    EXPECT_EQ(req->downloadProgress(), 1.0f);
    EXPECT_EQ(req->bytes().size(), 256u * 1024);
}

TEST_F(WebRequestTest, AbortAndDestructionStopRunningRequests) {
    server.stall("/silent");
    // Waits until the server has had count requests in total, so the abort below hits a request
    // under way and not one that has yet to leave. Returns false if 10 s pass first.
    auto waitForArrival = [&](size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.receivedCount() < count && std::chrono::steady_clock::now() < deadline) {
            NetworkThread::pollMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return server.receivedCount() >= count;
    };

    auto aborted = WebRequest::get(server.url("/silent"));
    aborted->send();
    ASSERT_TRUE(waitForArrival(1));
    aborted->abort();
    // The abort takes effect within the call; no poll is needed to see it.
    EXPECT_TRUE(aborted->isDone());
    EXPECT_EQ(aborted->result(), WebResult::Aborted);
    aborted->send();  // refused: a request runs at most once
    EXPECT_EQ(NetworkThread::activeCount(), 0);

    auto dropped = WebRequest::get(server.url("/silent"));
    dropped->send();
    ASSERT_TRUE(waitForArrival(2));
    // Gives up the test's only handle without an abort. The count of 0 shows that a running
    // request ends with its owner.
    dropped.reset();
    EXPECT_EQ(NetworkThread::activeCount(), 0);

    auto never = WebRequest::get(server.url("/silent"));
    // Never sent, yet an abort still settles it as aborted.
    never->abort();
    EXPECT_EQ(never->result(), WebResult::Aborted);
    NetworkThread::pollMain();
    EXPECT_EQ(aborted->result(), WebResult::Aborted);  // a late answer does not overwrite it
}

TEST_F(WebRequestTest, ShutdownAbortsEverythingAndALaterSendRestarts) {
    server.stall("/silent");
    server.reply("/ok", 200, "again");
    std::vector<std::shared_ptr<WebRequest>> reqs;
    for (int i = 0; i < 4; ++i) {
        reqs.push_back(WebRequest::get(server.url("/silent")));
        reqs.back()->send();
    }
    NetworkThread::pollMain();
    // The four requests are still waiting for their answers; shutdown() settles them before it
    // returns, as the results are read without another poll.
    NetworkThread::shutdown();
    for (auto& r : reqs) EXPECT_EQ(r->result(), WebResult::Aborted);
    EXPECT_EQ(NetworkThread::activeCount(), 0);

    // Nothing restarts the network explicitly: sending is enough.
    auto req = fetch(server.url("/ok"));
    EXPECT_EQ(req->result(), WebResult::Success);
    EXPECT_EQ(req->text(), "again");
}

TEST_F(WebRequestTest, DownloadedPictureDecodes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pp-pic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::filesystem::path png = std::filesystem::path(pattern) / "p.png";
    // Width and height differ, so a decoder that swapped them would be caught.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(source, nullptr);
    SDL_FillRect(source, nullptr, SDL_MapRGBA(source->format, 10, 200, 30, 255));
    ASSERT_EQ(IMG_SavePNG(source, png.c_str()), 0);
    SDL_FreeSurface(source);
    // Read into memory before the folder goes; the server then replies from that copy.
    auto bytes = eng::Files::readBytes(png);
    std::filesystem::remove_all(pattern);
    ASSERT_TRUE(bytes);

    TestHttpServer::Reply r;
    r.body.assign(bytes->begin(), bytes->end());
    r.contentType = "image/png";
    server.reply("/p.png", r);
    auto req = fetch(server.url("/p.png"));
    ASSERT_EQ(req->result(), WebResult::Success);
    SDL_Surface* picture = eng::decodePicture(req->bytes());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 7);
    EXPECT_EQ(picture->h, 5);
    SDL_FreeSurface(picture);

    eng::LogCapture log;
    // Undecodable bytes and an empty body both give null, with one log entry apiece: two in all.
    EXPECT_EQ(eng::decodePicture({1, 2, 3, 4, 5}), nullptr);
    EXPECT_EQ(eng::decodePicture({}), nullptr);
    EXPECT_EQ(log.count("picture"), 2);
}

}  // namespace

// libcurl (and the thirty-odd libraries it brings) is loaded for requests, kept while one runs
// however long it takes, let go once the network has been idle a while, and loaded again for the
// next request.
TEST_F(WebRequestTest, TheLibraryIsHeldWhileRequestsRunAndLetGoWhenIdle) {
    server.reply("/ok", 200, "hello");
    TestHttpServer::Reply slow;
    slow.body = "late";
    slow.delaySeconds = 0.6;
    server.reply("/slow", slow);
    NetworkThread::setUnloadAfter(std::chrono::milliseconds(100));
    // Only sleeps and never polls, so the library must be let go without help from the main
    // thread.
    auto unloadedWithin = [](std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (NetworkThread::libraryLoaded() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !NetworkThread::libraryLoaded();
    };
    // Each round ends with the library unloaded, so the next has to load it again; the last one
    // shows this after a slow answer.
    for (const char* path : {"/ok", "/slow", "/ok"}) {
        SCOPED_TRACE(path);
        auto req = WebRequest::get(server.url(path));
        req->setTimeouts(5, 10);
        req->send();
        if (std::string(path) == "/slow") {
            // 400 ms is well past the 100 ms idle limit but short of the 600 ms the answer takes.
            // A waiting request must not count as idle.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            EXPECT_TRUE(NetworkThread::libraryLoaded()) << "held while the answer is awaited";
        }
        ASSERT_TRUE(pumpUntilDone(*req, 20));
        EXPECT_EQ(req->result(), WebResult::Success) << req->error();
        EXPECT_EQ(req->text(), std::string(path) == "/slow" ? "late" : "hello");
        EXPECT_TRUE(unloadedWithin(std::chrono::seconds(5))) << "let go once idle";
    }
    // The delay is shared by the whole process, so the short one must not stay in force for the
    // tests that follow.
    NetworkThread::setUnloadAfter(std::chrono::seconds(2));
}
