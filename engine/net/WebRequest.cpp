/*
 * Holds the main-thread half of an HTTP request: setup fields are collected first, then send()
 * copies or moves them into a WebJob shared with the network thread. While the transfer runs, job_
 * is the request's only link to it. NetworkThread writes progress and the final answer back
 * through updateProgress() and finish(). sent_ closes setup and bars a second send, while result_
 * leaving InProgress marks the end.
 */
#include "engine/net/WebRequest.h"

#include <strings.h>
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/net/NetworkThread.h"
#include "engine/net/internal/WebJob.h"

namespace eng {

namespace {
constexpr double kMaxStallSeconds = 10.0;

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }
}  // namespace

const char* webResultName(WebResult result) {
    switch (result) {
        case WebResult::InProgress: return "InProgress";
        case WebResult::Success: return "Success";
        case WebResult::ConnectionError: return "ConnectionError";
        case WebResult::ProtocolError: return "ProtocolError";
        case WebResult::DataError: return "DataError";
        case WebResult::Timeout: return "Timeout";
        case WebResult::Aborted: return "Aborted";
    }
    return "?";
}

WebRequest::WebRequest(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::post(std::string url, std::string body, std::string contentType) {
    auto req = std::shared_ptr<WebRequest>(new WebRequest("POST", std::move(url)));
    req->requestBody_ = std::move(body);
    req->contentType_ = std::move(contentType);
    return req;
}

WebRequest::~WebRequest() {
    // The job can outlive this object and holds a raw owner pointer to it, so it must be detached
    // here. job_ is null if the request was never queued, or has finished or been aborted.
    if (job_) NetworkThread::cancel(job_);
}

void WebRequest::setHeader(const std::string& name, const std::string& value) {
    if (sent_) {
        Log::warning("web: header " + name + " set after send; ignored");
        return;
    }
    // A line break would end the header early and begin another one; a colon in the name would
    // move the point where name and value split.
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos) {
        Log::warning("web: refusing malformed header name or value for " + url_);
        return;
    }
    for (auto& [n, v] : headers_) {
        // Names are unique regardless of case: setting "Accept" and then "accept" leaves one
        // entry, spelled "Accept", with the second value.
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            v = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

void WebRequest::setTimeouts(double connectSeconds, double totalSeconds) {
    if (sent_) {
        Log::warning("web: timeouts set after send; ignored");
        return;
    }
    connectSeconds_ = connectSeconds;
    totalSeconds_ = totalSeconds;
}

void WebRequest::setMaxBytes(std::int64_t maxBytes) {
    if (sent_) {
        Log::warning("web: size cap set after send; ignored");
        return;
    }
    maxBytes_ = std::max<std::int64_t>(0, maxBytes);
}

void WebRequest::setBodyFile(std::string path) {
    if (sent_) {
        Log::warning("web: body file set after send; ignored");
        return;
    }
    bodyFile_ = std::move(path);
}

void WebRequest::send() {
    if (sent_) {
        Log::warning("web: request to " + url_ + " already sent or aborted; send ignored");
        return;
    }
    sent_ = true;
    if (NetworkThread::offline()) {
        result_ = WebResult::ConnectionError;
        error_ = "offline";
        return;
    }
    auto job = std::make_shared<internal::WebJob>();
    job->method = method_;
    job->url = url_;
    // Moving the body is fine because sent_ rules out another send that would need it.
    job->body = std::move(requestBody_);
    job->contentType = contentType_;
    job->headers = headers_;
    double connect = (std::isfinite(connectSeconds_) && connectSeconds_ > 0) ? connectSeconds_ : kDefaultConnectSeconds;
    // Capping before the conversion keeps huge values within long. The 1 ms floor matters for tiny
    // ones: 0.0001 s would round to 0.
    job->connectTimeoutMs = std::max(1L, std::lround(std::min(connect, 3600.0) * 1000.0));
    // Every request has an overall limit, so a peer that trickles a byte now and then cannot
    // keep it open for ever; "no limit" asks for the longest one.
    bool limited = std::isfinite(totalSeconds_) && totalSeconds_ > 0;
    double total = limited ? std::min(totalSeconds_, kMaxTotalSeconds) : kMaxTotalSeconds;
    job->totalTimeoutMs = std::max(1L, std::lround(total * 1000.0));
    // Rounded up to whole seconds: a total of 2.3 gives 3, 0.2 gives 1 and 30 gives 10.
    job->stallSeconds = std::max(1L, std::lround(std::ceil(std::min(total, kMaxStallSeconds))));
    job->maxBytes = maxBytes_;
    job->bodyFile = bodyFile_;
    job->owner = this;
    job_ = job;
    NetworkThread::submit(std::move(job));
}

void WebRequest::abort() {
    if (isDone()) return;
    if (job_) {
        NetworkThread::cancel(job_);
        job_.reset();
    }
    // Also covers a request aborted before send(), which has no job to cancel.
    sent_ = true;  // an aborted request is never sent later
    result_ = WebResult::Aborted;
    error_ = "aborted";
}

void WebRequest::finish(internal::WebJob& job) {
    // This may drop the last reference but the caller's, so the caller must hold its own while job
    // is read below.
    job_.reset();
    result_ = job.result;
    responseCode_ = job.responseCode;
    error_ = std::move(job.error);
    body_ = std::move(job.response);
    responseHeaders_ = std::move(job.responseHeaders);
    received_ = static_cast<std::int64_t>(body_.size());
}

void WebRequest::updateProgress(std::int64_t received, std::int64_t expected) {
    received_ = received;
    expected_ = expected;
}

std::string WebRequest::responseHeader(const std::string& name) const {
    for (const auto& [n, v] : responseHeaders_) {
        // With repeated headers, the first one stored wins.
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    }
    return {};
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    // Covers the initial -1 for an unknown length and avoids dividing by zero; otherwise 50 of 200
    // bytes gives 0.25.
    if (expected_ <= 0) return 0.0f;
    double p = static_cast<double>(received_) / static_cast<double>(expected_);
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

}  // namespace eng
