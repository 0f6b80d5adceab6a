/*
 * Runs web transfers on one background thread with libcurl's multi interface. The main thread
 * queues jobs and cancellations in a shared channel under its mutex and wakes the thread through
 * an event descriptor. The thread drives the transfers, follows redirects itself and puts finished
 * jobs in the done list, from which pollMain() hands them to their owners. The thread starts with
 * the first submit() and is told to stop by shutdown(); a later submit() starts another with a
 * fresh channel. Job owners are used by the main-thread functions only.
 */
#include "engine/net/NetworkThread.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/net/internal/CurlLib.h"
#include "engine/net/internal/WebJob.h"

namespace eng {

using internal::WebJob;

namespace {

// The longest time shutdown() holds up the main thread before it detaches the network thread.
constexpr auto kShutdownWait = std::chrono::milliseconds(500);
// Upper bound on how long the thread sleeps when nothing wakes it; curl asks for less when
// it has timers pending.
constexpr int kPollMs = 250;

// Shared between the main thread and one network thread. The thread keeps it alive, so a
// thread left behind at shutdown never touches freed memory.
struct Channel {
    std::mutex mutex;
    std::string trustedCertificates;                // guarded by mutex
    std::vector<std::shared_ptr<WebJob>> incoming;  // guarded by mutex
    std::vector<std::shared_ptr<WebJob>> cancels;   // guarded by mutex
    std::vector<std::shared_ptr<WebJob>> done;      // guarded by mutex
    bool stop = false;                              // guarded by mutex
    // Set in the constructor and then left alone, so both threads read it without the mutex. It is
    // -1 when no descriptor could be made.
    int wakeFd = -1;
    // Fulfilled as the thread's last step. It lets shutdown() wait with a time limit, which
    // joining a std::thread does not offer.
    std::promise<void> exited;

    // Non-blocking, so the thread's read returns at once when nobody has written, and a write
    // never stalls the main thread.
    Channel() { wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~Channel() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
    void wake() const {
        if (wakeFd < 0) return;  // the thread still polls every kPollMs
        std::uint64_t one = 1;
        ssize_t n = ::write(wakeFd, &one, sizeof one);
        (void)n;  // a full counter already means "wake up"
    }
};

// Main thread only. Never destroyed: requests may be destroyed from static destructors, and a
// running std::thread must not be destroyed at exit.
struct MainState {
    // Null before the first submit() and after shutdown(); this is what tells submit() to start a
    // thread.
    std::shared_ptr<Channel> channel;
    std::thread thread;
    std::future<void> exited;
    // Jobs submitted and not yet cancelled or delivered. A job stays here after its transfer ends,
    // until pollMain() picks it up.
    std::vector<std::shared_ptr<WebJob>> active;
};

// How long libcurl stays loaded once the last transfer is over (NetworkThread::setUnloadAfter).
std::atomic<std::int64_t>& unloadAfterMs() {
    // Atomic because it is set outside the channel's mutex while the network thread reads it on
    // its passes.
    static std::atomic<std::int64_t> ms{2000};
    return ms;
}

// The trusted-certificate setting; never destroyed, like MainState.
std::string& trustedSetting() {
    static std::string* file = new std::string;
    return *file;
}

MainState& mainState() {
    static MainState* state = new MainState;
    return *state;
}

// ---- network thread ------------------------------------------------------------------------

struct Transfer {
    // Keeps the job alive while libcurl works on it, even if the request has already dropped it.
    std::shared_ptr<WebJob> job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl keeps pointers to this buffer and to the Transfer itself, so a Transfer must not
    // move in memory while its easy handle exists.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Steady time, so changes of the wall clock neither shorten nor extend a deadline.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Scheme, host (lower case) and port of an absolute address; false when it does not parse.
struct UrlParts {
    std::string scheme, host, port;
};
bool urlParts(const std::string& url, UrlParts& out) {
    CURLU* u = internal::curl().curl_url();
    if (!u) return false;
    bool ok = internal::curl().curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, std::string& into, unsigned flags) {
        char* v = nullptr;
        if (internal::curl().curl_url_get(u, which, &v, flags) != CURLUE_OK || !v) return false;
        // The text returned by libcurl belongs to the caller: it is copied first and then given
        // back with curl_free().
        into = v;
        internal::curl().curl_free(v);
        return true;
    };
    // The default port is filled in, so an https address without a port yields 443 and compares
    // equal to one that spells out 443.
    ok = ok && part(CURLUPART_SCHEME, out.scheme, 0) && part(CURLUPART_HOST, out.host, 0) &&
         part(CURLUPART_PORT, out.port, CURLU_DEFAULT_PORT);
    internal::curl().curl_url_cleanup(u);
    std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(), ::tolower);
    std::transform(out.host.begin(), out.host.end(), out.host.begin(), ::tolower);
    return ok;
}

// What a finished hop asks for next.
enum class Hop { Done, Follow, Refused };

// A body bound for a file: the bytes go there at once, so memory stays flat whatever its size.
bool writeToBodyFile(WebJob& job, const char* data, size_t n) {
    if (job.bodyFd < 0) {
        // Opened with the first bytes, so an answer without a body creates no file here.
        // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
        // 0600 applies when the file is created.
        job.bodyFd = ::open(job.bodyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (job.bodyFd < 0) return false;
    }
    // write() may take only part of the data: if 10 of 16 bytes go out, the next round sends the
    // other 6. bodyBytes counts what was really written, even if a later round fails.
    while (n > 0) {
        ssize_t w = ::write(job.bodyFd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
        job.bodyBytes += w;
    }
    return true;
}

// Starts the body of a new answer (a redirect's target) afresh.
void restartBody(WebJob& job) {
    job.response.clear();
    job.bodyBytes = 0;
    // Both calls are needed: truncating alone would leave the write position at the old end, and
    // the next body would start after a gap of zero bytes.
    if (job.bodyFd >= 0 && (::ftruncate(job.bodyFd, 0) != 0 || ::lseek(job.bodyFd, 0, SEEK_SET) != 0))
        job.bodyFileFailed = true;
}

// Decides whether the answer just finished is a redirect to follow, and prepares the job for
// the next hop: its address, method and body, and whether the caller's headers still go.
Hop followRedirect(Transfer& t, long status) {
    WebJob& job = *t.job;
    // Other statuses, 304 for example, are ordinary answers and go to the caller as they are.
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return Hop::Done;
    char* location = nullptr;
    // libcurl resolves the target against the current address, so a relative one arrives complete.
    // Without a target the redirect is delivered like any other answer.
    if (internal::curl().curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
        return Hop::Done;
    std::string next = location;
    UrlParts from, to;
    if (!urlParts(job.hopUrl, from) || !urlParts(next, to) || (to.scheme != "http" && to.scheme != "https")) {
        job.error = "refused a redirect to " + next;
        return Hop::Refused;
    }
    // Only the step down is refused; going from http to https is allowed.
    if (from.scheme == "https" && to.scheme == "http") {
        job.error = "refused a redirect from https to http";
        return Hop::Refused;
    }
    // Counted over the whole job, not per host: the fifth redirect is still followed and the sixth
    // fails.
    if (++job.redirects > 5) {
        job.error = "more than 5 redirects";
        return Hop::Refused;
    }
    // Nothing here switches the headers on again, so they stay off even if a later hop returns to
    // the first host. A step from http to https on default ports also drops them, since 80 and 443
    // differ.
    if (from.host != to.host || from.port != to.port) job.sendHeaders = false;
    // 303 always continues as a GET, and 301 and 302 do so after a POST. 307 and 308 fall through
    // and repeat the same method with the same body.
    if (status == 303 || ((status == 301 || status == 302) && job.hopMethod == "POST")) {
        job.hopMethod = "GET";
        job.hopHasBody = false;
    }
    job.hopUrl = next;
    restartBody(job);
    // The header list and its byte count belong to one answer, so the next hop starts with both
    // empty.
    job.responseHeaders.clear();
    job.headerBytes = 0;
    job.capExceeded = false;
    return Hop::Follow;
}

std::string noProxyList() {
    // Loopback never goes through a proxy; keep the user's own exceptions too.
    std::string list = "localhost,127.0.0.1,::1";
    // The lower-case name is asked first and the first one with a value wins; the two are not
    // merged.
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* v = std::getenv(name);
        if (v && v[0]) {
            list += ",";
            list += v;
            break;
        }
    }
    return list;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    WebJob& job = *t->job;
    size_t n = size * count;
    // Returning less than n makes libcurl end the transfer, so a cancelled job stops at its next
    // piece of data without waiting for the cancel list.
    if (job.cancelled.load(std::memory_order_relaxed)) return 0;
    std::int64_t have = job.bodyFile.empty() ? static_cast<std::int64_t>(job.response.size()) : job.bodyBytes;
    // Checked before anything is stored, so the kept body never passes the limit: with a limit of
    // 1000 and 900 bytes held, a piece of 200 is refused whole. capExceeded later tells conclude()
    // why the write failed.
    if (have + static_cast<std::int64_t>(n) > job.maxBytes) {
        job.capExceeded = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    if (!job.bodyFile.empty()) {
        if (writeToBodyFile(job, data, n)) return n;
        job.bodyFileFailed = true;
        return 0;
    }
    job.response.insert(job.response.end(), reinterpret_cast<std::uint8_t*>(data),
                        reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
}

// libcurl calls this once for each header line, including the status line and the blank line at
// the end.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->job->headerBytes += n;
    if (t->job->headerBytes > WebRequest::kMaxHeaderBytes) {
        t->job->error =
            "the answer's headers are larger than " + std::to_string(WebRequest::kMaxHeaderBytes) + " bytes";
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        t->job->responseHeaders.clear();  // a new answer (after 100 Continue)
        t->job->headerBytes = n;
        return n;
    }
    auto colon = line.find(':');
    // The blank end line and lines without a name are accepted but not stored.
    if (colon == std::string::npos || colon == 0) return n;
    std::string value = line.substr(colon + 1);
    // Drops blanks before the value. A value of blanks only becomes an empty string, and the
    // header is still kept.
    size_t start = value.find_first_not_of(" \t");
    value = start == std::string::npos ? std::string() : value.substr(start);
    t->job->responseHeaders.emplace_back(line.substr(0, colon), std::move(value));
    return n;
}

// libcurl calls this repeatedly, also while no data moves, so a cancelled job ends even on a
// silent connection. A non-zero result stops it with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    t->job->received.store(dlNow, std::memory_order_relaxed);
    // libcurl reports 0 when the size is not known; it is passed on as -1.
    t->job->expected.store(dlTotal > 0 ? dlTotal : -1, std::memory_order_relaxed);
    return t->job->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

// Builds the easy handle; false when libcurl refused an option (the job then fails).
bool setUp(Transfer& t, const std::string& noProxy, const std::string& trusted) {
    WebJob& job = *t.job;
    CURL* e = internal::curl().curl_easy_init();
    if (!e) return false;
    // Stored right away so that release() frees the handle even when an option below is refused.
    t.easy = e;
    bool ok = true;
    // A refused option is remembered and the rest are still set; the caller sees one overall
    // result.
    auto set = [&](CURLoption opt, auto value) {
        if (internal::curl().curl_easy_setopt(e, opt, value) != CURLE_OK) ok = false;
    };
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    set(CURLOPT_URL, job.hopUrl.c_str());
    set(CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);
    // Do not wait for a pending name lookup when the transfer is dropped.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed by hand (followRedirect) so that custom headers stay with the
    // first host and https never turns into http.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Replaces the default certificate file and clears the default directory, so that the
    // directory is not consulted beside the chosen file.
    if (!trusted.empty()) {
        set(CURLOPT_CAINFO, trusted.c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_NOPROXY, noProxy.c_str());
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(job.deadlineMs - nowMs())));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, job.stallSeconds);
    // This stops answers that announce too large a size up front; onBody() counts the real bytes
    // for those that announce none.
    if (job.maxBytes > 0) set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBytes));
    set(CURLOPT_WRITEFUNCTION, &onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, &onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    set(CURLOPT_XFERINFOFUNCTION, &onProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&t));
    set(CURLOPT_NOPROGRESS, 0L);

    bool hasContentType = false;
    for (const auto& [name, value] : job.headers) {
        if (!job.sendHeaders) break;
        if (strcasecmp(name.c_str(), "Content-Type") == 0) hasContentType = true;
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // The line is copied into the list, but libcurl uses the list itself during the transfer.
        // It therefore stays in the Transfer until release().
        t.headers = internal::curl().curl_slist_append(t.headers, line.c_str());
    }
    // libcurl does not copy the POST data, so job.body must stay unchanged until the transfer is
    // over. The size is given explicitly, which lets the body contain zero bytes.
    if (job.hopMethod == "POST") {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.hopHasBody ? job.body.size() : 0));
        set(CURLOPT_POSTFIELDS, job.hopHasBody ? job.body.data() : "");
        // The job's own content type is a fallback: a Content-Type among the sent headers wins.
        // After a change of host those headers are skipped, so the fallback applies again.
        if (!hasContentType && !job.contentType.empty())
            t.headers = internal::curl().curl_slist_append(t.headers, ("Content-Type: " + job.contentType).c_str());
        // Waiting for "100 Continue" only costs a round trip (or a second with servers
        // that never send it).
        t.headers = internal::curl().curl_slist_append(t.headers, "Expect:");
    }
    if (t.headers) set(CURLOPT_HTTPHEADER, t.headers);
    return ok;
}

// Turns libcurl's result into the job's result, error text and final byte count. It still asks the
// easy handle for the status, so it must run before release().
void conclude(Transfer& t, CURLcode code) {
    WebJob& job = *t.job;
    long status = 0;
    internal::curl().curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    job.responseCode = status;
    switch (code) {
        // A 4xx or 5xx answer is a complete transfer for libcurl. It becomes a ProtocolError here
        // and keeps its body.
        case CURLE_OK: job.result = status >= 400 ? WebResult::ProtocolError : WebResult::Success; break;
        case CURLE_OPERATION_TIMEDOUT: job.result = WebResult::Timeout; break;
        case CURLE_FILESIZE_EXCEEDED: job.result = WebResult::DataError; break;
        // A callback that returned 0 ends up here for several reasons: the size limit, a failed
        // file write, oversized headers or a cancellation. The flags on the job tell them apart.
        case CURLE_WRITE_ERROR: job.result = job.capExceeded ? WebResult::DataError : WebResult::ConnectionError; break;
        case CURLE_ABORTED_BY_CALLBACK: job.result = WebResult::Aborted; break;
        default: job.result = WebResult::ConnectionError; break;
    }
    if (job.result == WebResult::ProtocolError) {
        job.error = "HTTP " + std::to_string(status);
    } else if (job.bodyFileFailed) {
        job.result = WebResult::DataError;
        job.error = "cannot write the body to " + job.bodyFile;
    } else if (job.result == WebResult::DataError) {
        job.error = "body larger than " + std::to_string(job.maxBytes) + " bytes";
    } else if (code != CURLE_OK && job.error.empty()) {
        job.error = t.errorBuffer[0] ? t.errorBuffer : internal::curl().curl_easy_strerror(code);
    }
    // Only complete answers carry a body; a partial one must not pass for data.
    if (job.result != WebResult::Success && job.result != WebResult::ProtocolError) job.response.clear();
    // The last progress value may differ from this, for instance because a compressed body is
    // unpacked on arrival; the final figure is the size of what was kept.
    job.received.store(job.bodyFile.empty() ? static_cast<std::int64_t>(job.response.size()) : job.bodyBytes);
}

// The order matters: the easy handle leaves the multi handle before it is destroyed, and the
// header list is freed once no handle uses it. Clearing both pointers lets a second call on the
// same Transfer do nothing.
void release(CURLM* multi, Transfer& t) {
    if (t.easy) {
        internal::curl().curl_multi_remove_handle(multi, t.easy);
        internal::curl().curl_easy_cleanup(t.easy);
    }
    if (t.headers) internal::curl().curl_slist_free_all(t.headers);
    t.easy = nullptr;
    t.headers = nullptr;
}

// Each pass takes over the queued lists, starts and cancels transfers, lets libcurl work, posts
// what has finished and then sleeps until a socket, a wake-up or kPollMs ends the wait.
void runNetworkThread(std::shared_ptr<Channel> channel) {
    const std::string noProxy = noProxyList();
    // libcurl is held while there are transfers and for a spell after the last (requests come in
    // bursts), then let go with its libraries; the next request loads it again.
    LibraryLease lib;
    CURLM* multi = nullptr;
    std::int64_t lastBusyMs = nowMs();
    auto open = [&] {
        if (multi) return;
        lib = internal::curlAcquire();
        multi = lib ? internal::curl().curl_multi_init() : nullptr;
        // If the multi handle cannot be made, the library share is given back too, so the next job
        // tries again from the start.
        if (!multi) lib.reset();
    };
    // The multi handle goes before the library share, because its clean-up runs code of that
    // library. No easy handle may be left in it.
    auto close = [&] {
        if (multi) internal::curl().curl_multi_cleanup(multi);
        multi = nullptr;
        lib.reset();
    };
    // Held through pointers so that a Transfer keeps its address when the map grows; libcurl
    // refers to it.
    std::unordered_map<WebJob*, std::unique_ptr<Transfer>> transfers;
    std::string trusted;

    auto post = [&](const std::shared_ptr<WebJob>& job) {
        // Closed before the job appears in the done list, so the main thread gets a finished file.
        job->closeBodyFile();
        {
            std::lock_guard lock(channel->mutex);
            channel->done.push_back(job);
        }
        eng::Frame::wake();  // a window loop asleep hands the answer over at once
    };

    for (;;) {
        std::vector<std::shared_ptr<WebJob>> incoming, cancels;
        bool stop;
        {
            // The lists are only swapped out under the lock; network work happens without it and
            // cannot hold up submit() or cancel().
            std::lock_guard lock(channel->mutex);
            incoming.swap(channel->incoming);
            trusted = channel->trustedCertificates;
            cancels.swap(channel->cancels);
            stop = channel->stop;
        }
        for (auto& job : incoming) {
            // Dropped without being posted: cancel() and shutdown() have already taken these jobs
            // off the main thread's list.
            if (job->cancelled || stop) continue;
            job->hopUrl = job->url;
            job->hopMethod = job->method;
            // Fixed once for the whole job. Each hop is set up with what is left: of 30 s in
            // total, a redirect that took 10 s leaves 20 s. setUp() passes at least 1 ms, because
            // 0 would mean no limit to libcurl.
            job->deadlineMs = nowMs() + job->totalTimeoutMs;
            open();
            auto t = std::make_unique<Transfer>();
            t->job = job;
            if (!multi || !setUp(*t, noProxy, trusted) ||
                internal::curl().curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                release(multi, *t);
                job->result = WebResult::ConnectionError;
                job->error = "could not start the request";
                post(job);
                continue;
            }
            transfers[job.get()] = std::move(t);
        }
        // A cancelled transfer is not posted, since nobody waits for it. A job that finished first
        // is no longer in the map and is skipped.
        for (auto& job : cancels) {
            auto it = transfers.find(job.get());
            if (it == transfers.end()) continue;
            release(multi, *it->second);
            transfers.erase(it);
        }
        if (stop) break;

        if (!transfers.empty()) {
            int running = 0;
            // Does what can be done without waiting; the wait comes at the end of the pass.
            internal::curl().curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = internal::curl().curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                void* priv = nullptr;
                internal::curl().curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
                auto* t = static_cast<Transfer*>(priv);
                CURLcode code = msg->data.result;  // msg is invalid after remove_handle
                // Erasing the map entry destroys the Transfer and its share, so the job needs this
                // one to survive until post().
                std::shared_ptr<WebJob> job = t->job;
                if (code == CURLE_OK && !job->cancelled) {
                    long status = 0;
                    internal::curl().curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
                    Hop hop = followRedirect(*t, status);
                    // Caught here because setUp() would otherwise give the new hop its minimum of
                    // 1 ms. Changing the code makes the refusal below report a Timeout.
                    if (hop == Hop::Follow && nowMs() >= job->deadlineMs) {
                        hop = Hop::Refused;
                        job->error = "timed out while following redirects";
                        code = CURLE_OPERATION_TIMEDOUT;
                    }
                    if (hop == Hop::Follow) {
                        // The next hop gets a new easy handle in the same Transfer, so the map
                        // entry stays valid. setUp() reads the address, method and body choice
                        // that followRedirect() left in the job.
                        release(multi, *t);
                        if (setUp(*t, noProxy, trusted) &&
                            internal::curl().curl_multi_add_handle(multi, t->easy) == CURLM_OK)
                            continue;
                        job->error = "could not follow the redirect";
                        hop = Hop::Refused;
                    }
                    // Skips conclude(), which would judge the redirect answer itself: libcurl's
                    // code may be CURLE_OK although the job has failed. The error text is already
                    // set.
                    if (hop == Hop::Refused) {
                        release(multi, *t);
                        transfers.erase(job.get());
                        job->result =
                            code == CURLE_OPERATION_TIMEDOUT ? WebResult::Timeout : WebResult::ConnectionError;
                        job->responseCode = status;
                        job->response.clear();
                        job->received.store(0);
                        post(job);
                        continue;
                    }
                }
                conclude(*t, code);
                release(multi, *t);
                transfers.erase(job.get());
                post(job);
            }
        }

        // The idle time counts from the last pass that had transfers. With the default of 2000 ms,
        // libcurl goes on the first pass at or after that mark.
        if (!transfers.empty())
            lastBusyMs = nowMs();
        else if (multi && nowMs() - lastBusyMs >= unloadAfterMs().load())
            close();

        curl_waitfd wake{channel->wakeFd, CURL_WAIT_POLLIN, 0};
        int extra = channel->wakeFd >= 0 ? 1 : 0;
        // Without libcurl loaded only the wake-up descriptor is watched. If that is missing too,
        // the plain poll() is simply a sleep of kPollMs.
        if (multi) {
            internal::curl().curl_multi_poll(multi, extra ? &wake : nullptr, extra, kPollMs, nullptr);
        } else {
            pollfd p{channel->wakeFd, POLLIN, 0};
            ::poll(&p, extra, kPollMs);
        }
        // One read resets the counter however many wake-ups it holds; left set, it would end each
        // wait at once. No job is lost: submit() queues before it wakes, and the lists are taken
        // again after this read.
        if (channel->wakeFd >= 0) {
            std::uint64_t count;
            ssize_t n = ::read(channel->wakeFd, &count, sizeof count);
            (void)n;  // EAGAIN: nobody woke us
        }
    }

    for (auto& [job, t] : transfers) release(multi, *t);
    transfers.clear();
    close();
    // Comes last, so that a ready future means the thread has let go of libcurl and join() returns
    // almost at once.
    channel->exited.set_value();
}

}  // namespace

// ---- main thread ---------------------------------------------------------------------------

void NetworkThread::submit(std::shared_ptr<WebJob> job) {
    // Queues the job and starts the thread if there is none. If that fails, the owner's finish()
    // runs inside this call, and since no channel is kept the next submit() tries again.
    MainState& s = mainState();
    if (!s.channel) {
        auto channel = std::make_shared<Channel>();
        try {
            s.exited = channel->exited.get_future();
            s.thread = std::thread(runNetworkThread, channel);
        } catch (const std::exception& e) {
            Log::error(std::string("web: cannot start the network thread: ") + e.what());
            job->result = WebResult::ConnectionError;
            job->error = "network thread unavailable";
            WebRequest* owner = job->owner;
            job->owner = nullptr;
            if (owner) owner->finish(*job);
            return;
        }
        channel->trustedCertificates = trustedSetting();
        s.channel = std::move(channel);
    }
    s.active.push_back(job);
    {
        std::lock_guard lock(s.channel->mutex);
        s.channel->incoming.push_back(std::move(job));
    }
    s.channel->wake();
}

void NetworkThread::cancel(const std::shared_ptr<WebJob>& job) {
    MainState& s = mainState();
    // With no owner the job can still arrive in the done list, but pollMain() then calls nobody.
    // The flag stops a running transfer from within its callbacks.
    job->owner = nullptr;
    job->cancelled = true;
    auto it = std::find(s.active.begin(), s.active.end(), job);
    if (it == s.active.end()) return;  // already finished
    s.active.erase(it);
    if (!s.channel) return;
    {
        std::lock_guard lock(s.channel->mutex);
        s.channel->cancels.push_back(job);
    }
    s.channel->wake();
}

void NetworkThread::pollMain() {
    MainState& s = mainState();
    // Also guards the channel access below: a job is active only while a channel exists, as
    // shutdown() empties the list before it drops the channel.
    if (s.active.empty()) return;
    std::vector<std::shared_ptr<WebJob>> done;
    {
        std::lock_guard lock(s.channel->mutex);
        done.swap(s.channel->done);
    }
    for (auto& job : done) {
        auto it = std::find(s.active.begin(), s.active.end(), job);
        if (it != s.active.end()) s.active.erase(it);
        // The job leaves the active list and loses its owner before finish() runs, so a finish()
        // that submits or cancels requests no longer meets this job. The loop runs over a local
        // list that such calls do not change.
        WebRequest* owner = job->owner;
        job->owner = nullptr;
        if (owner) owner->finish(*job);
    }
    for (auto& job : s.active) {
        if (job->owner) {
            job->owner->updateProgress(job->received.load(std::memory_order_relaxed),
                                       job->expected.load(std::memory_order_relaxed));
        }
    }
}

void NetworkThread::shutdown() {
    MainState& s = mainState();
    if (!s.channel) return;
    std::vector<std::shared_ptr<WebJob>> active;
    active.swap(s.active);
    for (auto& job : active) {
        job->cancelled = true;
        WebRequest* owner = job->owner;
        if (owner) owner->abort();  // finds nothing left in active; only marks the request
        job->owner = nullptr;
    }
    {
        std::lock_guard lock(s.channel->mutex);
        s.channel->stop = true;
    }
    s.channel->wake();
    // Either way the thread object is no longer joinable, so a later submit() can assign a new
    // thread to it.
    if (s.exited.wait_for(kShutdownWait) == std::future_status::ready) {
        s.thread.join();
    } else {
        Log::warning("web: network thread still busy at shutdown; leaving it to finish alone");
        s.thread.detach();
    }
    // Gives up the main thread's share only; a detached thread keeps the channel alive through its
    // own until it ends.
    s.channel.reset();
}

void NetworkThread::setTrustedCertificates(std::string pemFile) {
    trustedSetting() = std::move(pemFile);
    MainState& s = mainState();
    if (!s.channel) return;
    std::lock_guard lock(s.channel->mutex);
    // The network thread copies this on each pass, so it applies to transfers and redirect hops
    // set up after that; running ones keep their certificates.
    s.channel->trustedCertificates = trustedSetting();
}

void internal::WebJob::closeBodyFile() {
    if (bodyFd >= 0) ::close(bodyFd);
    // Marks the file as closed, so a second call does nothing and cannot close a descriptor that
    // was reused meanwhile.
    bodyFd = -1;
}

namespace {
bool& offlineSetting() {
    static bool offline = false;
    return offline;
}
}  // namespace

void NetworkThread::setOffline(bool offline) { offlineSetting() = offline; }

// The thread is not woken for this; it compares against the new value on its next pass, within
// about kPollMs.
void NetworkThread::setUnloadAfter(std::chrono::milliseconds idle) { unloadAfterMs() = idle.count(); }

bool NetworkThread::libraryLoaded() { return internal::curlMapped(); }
bool NetworkThread::offline() { return offlineSetting(); }

// Includes jobs whose transfer is over but which pollMain() has not delivered yet.
int NetworkThread::activeCount() { return static_cast<int>(mainState().active.size()); }

}  // namespace eng
