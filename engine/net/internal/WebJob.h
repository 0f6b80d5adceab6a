#pragma once
// The state of one transfer shared between a WebRequest (main thread) and the network thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/WebRequest.h"

namespace eng::internal {

struct WebJob {
    // Set on the main thread before the job is queued; read-only afterwards.
    std::string method;
    std::string url;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;  // 0: no overall limit
    long stallSeconds = 10;   // less than 1 byte/s for this long ends the transfer
    std::int64_t maxBytes = 0;
    std::string bodyFile;  // non-empty: the body is written here as it arrives, not kept in memory

    // Written by the network thread, read by pollMain while the job runs.
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> expected{-1};  // -1: unknown length
    // Set by the main thread; the network thread drops the transfer at its next callback.
    std::atomic<bool> cancelled{false};

    // Owned by the network thread until the job is put on the done queue; the queue's lock
    // hands them to the main thread.
    WebResult result = WebResult::InProgress;
    long responseCode = 0;
    std::string error;
    std::vector<std::uint8_t> response;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    bool capExceeded = false;
    int bodyFd = -1;              // bodyFile, opened at the first byte; closed before the job is posted
    std::int64_t bodyBytes = 0;   // written to bodyFile in the current answer
    bool bodyFileFailed = false;  // a write to bodyFile failed

    // Closes bodyFile (network thread; also when the job goes away without being posted).
    void closeBodyFile();
    ~WebJob() { closeBodyFile(); }

    // The network thread's own state while it follows redirects.
    std::string hopUrl;       // the address of the current hop (url at first)
    std::string hopMethod;    // method of the current hop (303 turns a POST into GET)
    bool hopHasBody = true;   // false once a redirect dropped the body
    bool sendHeaders = true;  // false once a redirect left the first host
    int redirects = 0;
    std::size_t headerBytes = 0;  // of the current answer
    std::int64_t deadlineMs = 0;  // steady-clock milliseconds when the overall limit runs out

    // Main thread only; null once the request was aborted or destroyed.
    WebRequest* owner = nullptr;
};

}  // namespace eng::internal
