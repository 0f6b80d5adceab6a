// The content service: the downloadable content packs that the content list names, at
//   GET /dlc/album_<id>.zip
// Each pack's bytes follow from its id, language and the current revision, so its size and its
// SHA-256 checksum in the content list are always the true ones; a new revision changes every
// pack (and so its checksum), as a server that updates its contents would.
//
// POST /_control/content (loopback only) chooses, each member optional:
//   "fault":    "none", "slow" (the pack trickles in small pieces), "wrong_size" (more bytes than
//               listed), "wrong_checksum" (the listed size, one byte changed), "truncate" (a
//               complete answer with only half the bytes), "404"
//   "revision": a whole number from 1; the packs' contents
//   "list":     "normal", or "hostile" (the list also carries records whose language, checksum or
//               address try to lead the game's file names out of its download folder)
// GET /_control/content answers the choices in force and every pack with its size and checksum.
#include "server/ContentService.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "server/Faults.h"
#include "server/Json.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

using json = nlohmann::ordered_json;

constexpr size_t kPackBytes = 2048;
// A 2048-byte pack goes out in 8 pieces of 256 bytes with a 40 ms pause before each, so a slow
// download takes at least 320 ms.
constexpr size_t kSlowChunk = 256;
constexpr int kSlowPauseMs = 40;

struct Pack {
    int id;
    const char* lang;
};
// The first entry must stay pack 101: the hostile list pairs the checksum of kPacks[0] with the
// address of pack 101.
const Pack kPacks[] = {{101, "EN"}, {102, "KO"}};

// This one list validates the POST, fills the page's menu and is reported by the GET. A name added
// here can be chosen at once, but the pack handler needs a branch for it or the pack is served
// unchanged.
const std::vector<std::string>& faultModes() {
    static const std::vector<std::string> v = {"none", "slow", "wrong_size", "wrong_checksum", "truncate", "404"};
    return v;
}
const std::vector<std::string>& listCases() {
    static const std::vector<std::string> v = {"normal", "hostile"};
    return v;
}

// One instance for the whole process. The server runs handlers on several threads, so each access
// goes through the mutex.
struct State {
    std::mutex mutex;
    std::string fault = "none";
    std::string list = "normal";
    int64_t revision = 1;
};

State& state() {
    static State s;
    return s;
}

// A copy of the state without its mutex, so a handler can work on it with no lock held.
struct Choices {
    std::string fault, list;
    int64_t revision;
};

// Copies all three values under one lock, so a caller does not see the fault of one POST with the
// revision of another. It must not be called while the mutex is held, because std::mutex is not
// recursive.
Choices current() {
    std::lock_guard lock(state().mutex);
    return {state().fault, state().list, state().revision};
}

const Pack* findPack(int id) {
    for (const Pack& p : kPacks)
        if (p.id == id) return &p;
    return nullptr;
}

// A readable first line, then bytes of a small generator seeded by the pack and the revision.
std::string packBytes(const Pack& p, int64_t revision) {
    std::string b = "Puzzle Parade content pack " + std::to_string(p.id) + " " + p.lang + " revision " +
                    std::to_string(revision) + "\n";
    // The seed depends only on the id, the revision and the first letter of the language, so the
    // same choices give the same bytes on every call. The arithmetic is unsigned, where overflow
    // wraps by definition.
    uint64_t x = 0x9e3779b97f4a7c15ULL ^ (uint64_t(p.id) * 1000003ULL) ^ (uint64_t(revision) * 7919ULL) ^
                 (uint64_t(uint8_t(p.lang[0])) << 40);
    while (b.size() < kPackBytes) {
        // A xorshift step: the state carries over from byte to byte and only its low 8 bits are
        // used. A state of zero would stay zero for good.
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b.push_back(char(x & 0xff));
    }
    // The loop already stops at 2048 bytes; this would only cut a first line longer than the pack.
    b.resize(kPackBytes);
    return b;
}

// Gives 64 lowercase digits for the 32-byte digest, or an empty text when OpenSSL reports failure.
std::string sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr) != 1) return "";
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // The high half of the byte comes first: 0xaf gives "a", then "f".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string packUrl(const std::string& origin, int id) { return origin + "/dlc/album_" + std::to_string(id) + ".zip"; }

json album(int id, const std::string& lang, uint64_t size, const std::string& checksum, const std::string& url) {
    return {{"album_item_id", id}, {"lang", lang}, {"data", {{"size", size}, {"checksum", checksum}, {"url", url}}}};
}

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump() + "\n", "application/json");
}

bool known(const std::vector<std::string>& names, const std::string& v) {
    return std::find(names.begin(), names.end(), v) != names.end();
}

class ContentService : public Service {
public:
    const char* name() const override { return "content"; }
    std::vector<std::string> paths() const override { return {"/dlc"}; }

    void mount(ServiceContext& ctx) override {
        // The handler keeps a reference to ctx, so the context must outlive the server's routes.
        ctx.server.Get(R"(/dlc/album_([0-9]{1,9})\.zip)", [&ctx](const httplib::Request& req, httplib::Response& res) {
            // A fault set for the request path comes before the content choices. When it applies,
            // the request is still recorded and no pack is built.
            if (ctx.faults.apply(req, res)) {
                ctx.store.addReceived("content", req.method, req.path, "",
                                      std::string("fault: ") + faultName(ctx.faults.get(req.path)));
                return;
            }
            // Read once, so a POST arriving during this request cannot mix two sets of choices in
            // one answer.
            Choices c = current();
            // The route allows at most nine digits, so the number fits an int. Leading zeros are
            // dropped: album_000101.zip finds pack 101.
            const Pack* p = findPack(std::atoi(std::string(req.matches[1]).c_str()));
            if (!p || c.fault == "404") {
                ctx.store.addReceived("content", req.method, req.path, "", p ? "fault: 404" : "no such pack");
                res.status = 404;
                res.set_content("no such pack\n", "text/plain");
                return;
            }
            std::string bytes = packBytes(*p, c.revision);
            // The list is computed from the unaltered bytes, so changing them here is what makes
            // the two disagree. From 2048 bytes, "wrong_size" sends 2560, "truncate" sends 1024,
            // and "wrong_checksum" keeps 2048 but changes byte 1024; XOR with a nonzero value
            // cannot leave it as it was.
            if (c.fault == "wrong_size")
                bytes += std::string(512, 'x');
            else if (c.fault == "truncate")
                bytes.resize(bytes.size() / 2);
            else if (c.fault == "wrong_checksum")
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
            // Recorded before the body goes out, so a slow download that the game gives up on is
            // listed too.
            ctx.store.addReceived("content", req.method, req.path, "",
                                  "pack " + std::to_string(p->id) + " " + p->lang + " revision " +
                                      std::to_string(c.revision) + (c.fault == "none" ? "" : ", " + c.fault));
            if (c.fault != "slow") {
                res.set_content(bytes, "application/octet-stream");
                return;
            }
            // The provider runs after this handler has returned, so the bytes need an owner that
            // outlives it; copies of the lambda share this one buffer.
            auto shared = std::make_shared<std::string>(std::move(bytes));
            res.set_content_provider(shared->size(), "application/octet-stream",
                                     [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(kSlowPauseMs));
                                         // The remainder limits the last piece, so the read cannot
                                         // pass the end of the buffer. The result of write() is
                                         // passed on, so a closed connection ends the transfer.
                                         size_t n = std::min(kSlowChunk, shared->size() - offset);
                                         return sink.write(shared->data() + offset, n);
                                     });
        });
        ctx.server.Get("/_control/content", [](const httplib::Request&, httplib::Response& res) {
            Choices c = current();
            json packs = json::array();
            for (const Pack& p : kPacks) {
                std::string b = packBytes(p, c.revision);
                packs.push_back({{"id", p.id}, {"lang", p.lang}, {"size", b.size()}, {"sha256", sha256Hex(b)}});
            }
            answer(res, 200,
                   {{"ok", true},
                    {"fault", c.fault},
                    {"list", c.list},
                    {"revision", c.revision},
                    {"packs", packs},
                    {"faults", faultModes()},
                    {"lists", listCases()}});
        });
        ctx.server.Post("/_control/content", [](const httplib::Request& req, httplib::Response& res) {
            json body = parseJson(req.body);
            // A body that is no JSON object counts as empty. With no form fields either, the POST
            // changes nothing and answers the current choices.
            if (!body.is_object()) body = json::object();
            // Form fields from the page count as well.
            for (const char* k : {"fault", "list"})
                if (req.has_param(k)) body[k] = req.get_param_value(k);
            // Text that is no number becomes 0 here and is then refused by the range check below.
            if (req.has_param("revision")) body["revision"] = std::atoll(req.get_param_value("revision").c_str());
            auto bad = [&res](const std::string& why) { answer(res, 400, {{"ok", false}, {"error", why}}); };
            // The type is tested first because converting a JSON value of another type to a string
            // throws.
            if (body.contains("fault") && (!body["fault"].is_string() || !known(faultModes(), body["fault"])))
                return bad("unknown fault");
            if (body.contains("list") && (!body["list"].is_string() || !known(listCases(), body["list"])))
                return bad("unknown list");
            // 2 is taken, while 1.5, "2" and 0 are refused.
            if (body.contains("revision") &&
                (!body["revision"].is_number_integer() || body["revision"].get<int64_t>() < 1 ||
                 body["revision"].get<int64_t>() > 1000000000))
                return bad("revision wants a whole number from 1");
            {
                // Every member has been checked by now, so a refused request leaves the state
                // untouched. The inner block ends the lock before current() takes the same mutex
                // again.
                std::lock_guard lock(state().mutex);
                if (body.contains("fault")) state().fault = body["fault"];
                if (body.contains("list")) state().list = body["list"];
                if (body.contains("revision")) state().revision = body["revision"];
            }
            Choices c = current();
            answer(res, 200, {{"ok", true}, {"fault", c.fault}, {"list", c.list}, {"revision", c.revision}});
        });
    }

    std::string pageSection(ServiceContext&) const override {
        Choices c = current();
        std::string page = "<h2>Content packs</h2><p>fault: " + htmlEscape(c.fault) + ", list: " + htmlEscape(c.list) +
                           ", revision: " + std::to_string(c.revision) +
                           "</p><table><tr><th>id</th><th>lang</th><th>size</th><th>SHA-256</th></tr>";
        for (const Pack& p : kPacks) {
            std::string b = packBytes(p, c.revision);
            page += "<tr><td>" + std::to_string(p.id) + "</td><td>" + p.lang + "</td><td>" + std::to_string(b.size()) +
                    "</td><td>" + sha256Hex(b) + "</td></tr>";
        }
        page += "</table><form data-control=\"/_control/content\"><select name=\"fault\">";
        for (auto& f : faultModes()) page += "<option>" + htmlEscape(f) + "</option>";
        // The revision in force is a placeholder, not a value: the page script leaves out empty
        // fields, so an untouched field keeps the revision.
        page += "</select> <input name=\"revision\" type=\"number\" placeholder=\"" + std::to_string(c.revision) +
                "\" size=\"4\"> <button>Set</button></form>";
        return page;
    }
};

}  // namespace

json contentAlbums(const std::string& origin) {
    Choices c = current();
    json list = json::array();
    for (const Pack& p : kPacks) {
        // The size and checksum come from the same function the download uses, with the revision
        // of this snapshot.
        std::string b = packBytes(p, c.revision);
        list.push_back(album(p.id, p.lang, b.size(), sha256Hex(b), packUrl(origin, p.id)));
    }
    if (c.list == "hostile") {
        // Ids 201 to 204 have no pack of their own. Their addresses all lead to pack 101, so the
        // download itself can succeed and the odd field is what the game has to handle. Records
        // 203 and 204 carry the matching checksum, so a checksum test alone does not stop them.
        const std::string good = sha256Hex(packBytes(kPacks[0], c.revision));
        list.push_back(album(201, "EN", kPackBytes, "../../../escaped", packUrl(origin, 101)));
        list.push_back(album(202, "EN", kPackBytes, "abc/def", packUrl(origin, 101)));
        list.push_back(album(203, "../EN", kPackBytes, good, packUrl(origin, 101)));
        list.push_back(album(204, "EN", kPackBytes, good, packUrl(origin, 101) + "?name=../../escaped.sh"));
    }
    return list;
}

std::unique_ptr<Service> makeContentService() { return std::make_unique<ContentService>(); }

}  // namespace pps
