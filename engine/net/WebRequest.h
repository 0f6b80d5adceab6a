#pragma once
// An HTTP(S) request run on the engine's network thread and observed from the main thread.
//
// Main thread only: every member function here, including the destructor. Nothing here blocks.
// Results arrive when the engine calls NetworkThread::pollMain() once per frame, so a routine
// waits for a request frame by frame:
//
//   auto req = eng::WebRequest::get(url);
//   req->setTimeouts(5, 20);
//   req->send();
//   while (!req->isDone()) co_await nextFrame;       // pollMain runs between frames
//   if (req->result() == eng::WebResult::Success) use(req->text());
//
//   frame   main thread                         network thread
//   n       send() queues the request           starts the transfer
//   n+k     pollMain() copies progress          receiving
//   n+m     pollMain() copies the result;       transfer finished
//           isDone() turns true
//
// Destroying a request that is still running aborts it.
// TLS peers and host names are always verified; only http and https are allowed, also after
// redirects (at most 5 are followed). A redirect from https to http is refused (ConnectionError);
// a redirect to another host (or port) drops the headers set with setHeader() for that hop and
// every later one. 303, and 301/302 after a POST, continue as GET without the body; 307 and 308
// repeat the method and body. The overall time limit covers every hop.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

namespace internal {
struct WebJob;
}

enum class WebResult {
    InProgress,       // not sent yet, or running
    Success,          // complete answer with HTTP status < 400
    ConnectionError,  // no answer, or the connection broke (also truncated bodies, TLS failures)
    ProtocolError,    // complete answer with HTTP status >= 400
    DataError,        // the body exceeded the size cap
    Timeout,          // connect or total timeout, or the server stalled
    Aborted,          // abort(), destruction, or NetworkThread::shutdown()
};

const char* webResultName(WebResult result);

class WebRequest {
public:
    static constexpr double kDefaultConnectSeconds = 10.0;
    static constexpr double kDefaultTotalSeconds = 30.0;
    static constexpr std::int64_t kDefaultMaxBytes = 64LL * 1024 * 1024;
    static constexpr double kMaxTotalSeconds = 3600.0;
    // Response headers of one answer beyond this many bytes end the request (ConnectionError).
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

    static std::shared_ptr<WebRequest> get(std::string url);
    static std::shared_ptr<WebRequest> post(std::string url, std::string body,
                                            std::string contentType = "application/octet-stream");

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Setup; ignored (with a warning) once sent. Header names and values must not contain
    // CR or LF; such headers are refused with a warning.
    void setHeader(const std::string& name, const std::string& value);
    // Seconds. totalSeconds <= 0 (or more than kMaxTotalSeconds) asks for the longest limit,
    // kMaxTotalSeconds: no request runs without one. A server that sends nothing for the stall
    // window (min(totalSeconds, 10 s), at least 1 s) ends the request in Timeout sooner.
    void setTimeouts(double connectSeconds, double totalSeconds);
    // Largest body accepted, in bytes; a longer body ends in DataError.
    void setMaxBytes(std::int64_t maxBytes);
    // The body is written to this file as it arrives (created, or emptied, with the answer's
    // first byte) instead of being kept: bytes() stays empty, and the size cap counts the bytes
    // written. A write that fails ends in DataError. After a failure the file may hold part of a
    // body; the caller removes it.
    void setBodyFile(std::string path);

    // Hands the request to the network thread. A request is sent at most once. While the
    // network thread is offline the request is done at once, a ConnectionError.
    void send();
    // Stops the request now: result() is Aborted at once (unless already done); the transfer
    // is dropped on the network thread later.
    void abort();

    bool isDone() const { return result_ != WebResult::InProgress; }
    WebResult result() const { return result_; }
    bool isSent() const { return sent_; }
    // HTTP status of the last answer; 0 when none arrived.
    long responseCode() const { return responseCode_; }
    // Human-readable failure text; empty on Success.
    const std::string& error() const { return error_; }
    // The body received (also for ProtocolError, e.g. an error page); empty before done.
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    const std::vector<std::uint8_t>& bytes() const { return body_; }
    // Moves the body out (a large download is handed on without a copy); bytes() is empty after.
    std::vector<std::uint8_t> takeBytes() {
        std::vector<std::uint8_t> out = std::move(body_);
        body_.clear();
        return out;
    }
    // Header of the last answer, name matched case-insensitively; empty when absent.
    std::string responseHeader(const std::string& name) const;
    // 0..1. With an unknown length: 0 until done. Always 1 once done.
    float downloadProgress() const;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

private:
    friend class NetworkThread;
    WebRequest(std::string method, std::string url);

    // Called by NetworkThread::pollMain.
    void finish(internal::WebJob& job);
    void updateProgress(std::int64_t received, std::int64_t expected);

    std::string method_;
    std::string url_;
    std::string requestBody_;
    std::string contentType_;
    std::vector<std::pair<std::string, std::string>> headers_;
    double connectSeconds_ = kDefaultConnectSeconds;
    double totalSeconds_ = kDefaultTotalSeconds;
    std::int64_t maxBytes_ = kDefaultMaxBytes;
    std::string bodyFile_;

    bool sent_ = false;
    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::vector<std::uint8_t> body_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::int64_t received_ = 0;
    std::int64_t expected_ = -1;
    std::shared_ptr<internal::WebJob> job_;
};

}  // namespace eng
