// The web layer against hostile or broken peers, all real servers on 127.0.0.1: TLS peers it
// cannot verify, redirects (loops, other hosts, downgrades, method changes), a compressed bomb,
// a reset connection and an answer with huge headers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "engine/net/NetworkThread.h"
#include "engine/net/WebRequest.h"
#include "tests/support/TestHttpServer.h"

using eng::NetworkThread;
using eng::WebRequest;
using eng::WebResult;
using testsupport::pumpUntilDone;
using testsupport::TestHttpServer;

namespace {

// Sends requests to servers that misbehave on purpose, then checks the result, the error text and
// what arrived at the other end. TlsServer answers over TLS with the certificate made by
// SelfSigned, RawServer lets a test write bytes or close the socket by hand, and TestHttpServer
// gives the plain scripted replies. run() sets the timeouts, sends and pumps until the request is
// done, waiting ten seconds longer than the request's own limit so that this limit strikes first.
// The trusted certificate file is a setting of NetworkThread and not of one request, so tests
// change it just around the request that needs it.
std::shared_ptr<WebRequest> run(std::shared_ptr<WebRequest> req, double totalSeconds = 10) {
    req->setTimeouts(5, totalSeconds);
    req->send();
    EXPECT_TRUE(pumpUntilDone(*req, totalSeconds + 10));
    return req;
}

// The location may be a path on the same server or a full URL to another one. 302 is the default,
// and the POST test passes 303 and 307.
TestHttpServer::Reply redirectTo(std::string location, int status = 302) {
    TestHttpServer::Reply r;
    r.status = status;
    r.headers = {{"Location", std::move(location)}};
    return r;
}

// A self-signed certificate for 127.0.0.1, made fresh for the test run.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // The certificate is also written to disk because the trust setting takes a file path. The
    // file lasts as long as this object, so requests that rely on it have to finish first.
    std::filesystem::path pem;
    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, the version that allows the
        // extensions added below.
        X509_set_version(cert, 2);
        // The mask keeps 31 bits, so the serial number stays non-negative even where long has 32
        // bits.
        ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::random_device{}() & 0x7fffffff));
        // Starting a minute in the past keeps the certificate from counting as not yet valid over
        // a small clock difference. It runs out after an hour.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, and the signature below uses the certificate's own
        // key, which makes it self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // For a URL with a numeric address the client looks for that address in the subject
        // alternative names. CA:TRUE lets the certificate serve as its own trust anchor.
        for (auto [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // X509_add_ext stores a copy, so the extension made here still has to be freed. -1
            // appends it at the end.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers every field and extension set above.
        X509_sign(cert, key, EVP_sha256());
        // The random part of the name keeps test runs at the same time from overwriting each
        // other's file.
        pem =
            std::filesystem::temp_directory_path() / ("pp-test-ca-" + std::to_string(std::random_device{}()) + ".pem");
        FILE* f = std::fopen(pem.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    ~SelfSigned() {
        std::filesystem::remove(pem);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// An HTTPS server on 127.0.0.1 with the certificate above.
struct TlsServer {
    httplib::SSLServer server;
    std::thread thread;
    int port = -1;
    // Atomic because the server's own threads count while the test thread reads.
    std::atomic<int> requests{0};
    explicit TlsServer(SelfSigned& id, std::function<void(const httplib::Request&, httplib::Response&)> handler)
        : server(id.cert, id.key) {
        // Matches every path. A request is counted here, after the TLS handshake, so a client that
        // gives up during the handshake leaves the count at 0.
        server.Get(".*", [this, handler](const httplib::Request& q, httplib::Response& r) {
            ++requests;
            handler(q, r);
        });
        server.set_keep_alive_max_count(1);  // no idle client may hold up stop()
        // Binding before the thread starts makes the port known at once. The constructor then
        // waits until the server runs, so neither a request nor stop() can come too early.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsServer() {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
};

// A one-connection server on 127.0.0.1 that hands the accepted socket to `serve` on its thread.
struct RawServer {
    int listener = -1;
    int port = -1;
    std::thread thread;
    explicit RawServer(std::function<void(int)> serve) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the system pick a free one. getsockname reads back which it
        // was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this, serve] {
            int c = ::accept(listener, nullptr, nullptr);
            // Also the way out when no client ever connected and the destructor shut the listener
            // down.
            if (c < 0) return;
            // Waiting for the request keeps the answer from going out first. Closing a socket with
            // unread input may also reset the connection, which would spoil cases that want an
            // answer delivered.
            char buf[4096];
            (void)::recv(c, buf, sizeof buf, 0);  // the request; its content does not matter
            serve(c);
            ::close(c);
        });
    }
    // The shutdown wakes a thread still blocked in accept, so join() can return. The descriptor is
    // closed after the join, since the thread may use it until then.
    ~RawServer() {
        ::shutdown(listener, SHUT_RDWR);
        thread.join();
        ::close(listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

// send may take just a part, so the loop goes on from the offset. MSG_NOSIGNAL turns a hung-up
// peer into an error return instead of SIGPIPE, and the rest is then dropped quietly, as a client
// may stop reading on purpose.
void sendAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += static_cast<size_t>(n);
    }
}

std::string gzipOf(const std::string& plain) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case, so a single deflate call with Z_FINISH has room for
    // everything. The string is cut to the real length afterwards.
    std::string out(deflateBound(&z, plain.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

TEST(WebHardeningTest, TlsPeerThatCannotBeVerifiedIsRefusedUnlessTrusted) {
    SelfSigned id;
    TlsServer tls(id, [](const httplib::Request&, httplib::Response& r) { r.set_content("secret", "text/plain"); });
    auto req = run(WebRequest::get(tls.url("/")));
    EXPECT_EQ(req->result(), WebResult::ConnectionError);
    EXPECT_EQ(tls.requests, 0) << "the request must not reach a peer that failed verification";

    // The server is the same as before, so trust in its certificate is all that differs between
    // the refused and the accepted request.
    NetworkThread::setTrustedCertificates(id.pem.string());
    auto trusted = run(WebRequest::get(tls.url("/")));
    NetworkThread::setTrustedCertificates("");
    EXPECT_EQ(trusted->result(), WebResult::Success) << trusted->error();
    EXPECT_EQ(trusted->text(), "secret");
}

TEST(WebHardeningTest, RedirectsKeepHeadersOnTheirHostAndNeverDowngrade) {
    TestHttpServer first, other;
    first.reply("/same", redirectTo("/land"));
    first.reply("/land", 200, "landed");
    first.reply("/away", redirectTo("http://localhost:" + std::to_string(other.port()) + "/land"));
    other.reply("/land", 200, "elsewhere");
    first.reply("/loop-a", redirectTo("/loop-b"));
    first.reply("/loop-b", redirectTo("/loop-a"));

    struct Case {
        const char* path;
        WebResult result;
        const char* body;
        TestHttpServer* landing;  // where the last hop arrives
        bool headerKept;
    } cases[] = {
        {"/same", WebResult::Success, "landed", &first, true},
        {"/away", WebResult::Success, "elsewhere", &other, false},
        {"/loop-a", WebResult::ConnectionError, "", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Replies recorded in earlier cases stay in the list, so a larger count is what proves
        // that this request arrived.
        size_t before = c.landing ? c.landing->receivedCount() : 0;
        auto req = WebRequest::get(first.url(c.path));
        req->setHeader("X-Install-Id", "install-123");
        run(req);
        EXPECT_EQ(req->result(), c.result) << req->error();
        EXPECT_EQ(req->text(), c.body);
        // The loop has no last hop to look at, so the check is that the error names the redirects.
        if (!c.landing) {
            EXPECT_NE(req->error().find("redirects"), std::string::npos) << req->error();
            continue;
        }
        auto got = c.landing->received();
        ASSERT_GT(got.size(), before);
        EXPECT_EQ(got.back().header("X-Install-Id"), c.headerKept ? "install-123" : "");
    }

    // https that points at http is refused before anything is sent to the http address.
    SelfSigned id;
    TlsServer tls(id, [&](const httplib::Request&, httplib::Response& r) {
        r.status = 302;
        r.set_header("Location", first.url("/land"));
    });
    // With the certificate trusted the handshake succeeds, so the failure has to come from the
    // redirect.
    NetworkThread::setTrustedCertificates(id.pem.string());
    size_t before = first.receivedCount();
    auto down = run(WebRequest::get(tls.url("/")));
    NetworkThread::setTrustedCertificates("");
    EXPECT_EQ(down->result(), WebResult::ConnectionError);
    EXPECT_NE(down->error().find("https to http"), std::string::npos) << down->error();
    EXPECT_EQ(first.receivedCount(), before);
}

// 303 turns the POST into a GET without a body, while 307 repeats both method and body at the new
// address.
TEST(WebHardeningTest, RedirectStatusDecidesWhetherAPostStaysAPost) {
    TestHttpServer server;
    server.reply("/see-other", redirectTo("/land", 303));
    server.reply("/temporary", redirectTo("/land", 307));
    server.reply("/land", 200, "ok");
    struct Case {
        const char* path;
        const char* method;
        const char* body;
    } cases[] = {{"/see-other", "GET", ""}, {"/temporary", "POST", "payload"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = run(WebRequest::post(server.url(c.path), "payload", "text/plain"));
        EXPECT_EQ(req->result(), WebResult::Success) << req->error();
        // The list holds the redirecting hop as well and grows from case to case, so back() is the
        // final hop of the current one.
        auto got = server.received();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().path, "/land");
        EXPECT_EQ(got.back().method, c.method);
        EXPECT_EQ(got.back().body, c.body);
    }
}

TEST(WebHardeningTest, BrokenAnswersFailWithoutABody) {
    // 16 MiB of zeros that travel as some 16 KiB of gzip: the cap counts what it inflates to.
    TestHttpServer server;
    TestHttpServer::Reply bomb;
    bomb.body = gzipOf(std::string(16 << 20, '\0'));
    bomb.contentType = "application/octet-stream";
    bomb.headers = {{"Content-Encoding", "gzip"}};
    server.reply("/bomb", bomb);
    auto req = WebRequest::get(server.url("/bomb"));
    // 1 MiB is far more than the compressed size and a sixteenth of the inflated one, so a cap on
    // the bytes that travel would let this through.
    req->setMaxBytes(1 << 20);
    run(req);
    EXPECT_EQ(req->result(), WebResult::DataError);
    EXPECT_TRUE(req->bytes().empty());

    RawServer reset([](int fd) {
        linger l{1, 0};  // close with a reset instead of an orderly end
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    });
    auto r = run(WebRequest::get(reset.url()));
    EXPECT_EQ(r->result(), WebResult::ConnectionError);

    RawServer headers([](int fd) {
        std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
        // Some 227,000 bytes of headers around an otherwise valid two-byte answer, so their size
        // is the reason for the failure.
        for (int i = 0; i < 4000; ++i) answer += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'x') + "\r\n";
        sendAll(fd, answer + "\r\nok");
    });
    auto h = run(WebRequest::get(headers.url()));
    EXPECT_EQ(h->result(), WebResult::ConnectionError);
    EXPECT_NE(h->error().find("headers"), std::string::npos) << h->error();
}
