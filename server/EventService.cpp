// The event popups' side of the services: the event records that the version file carries in its
// "event" member, and the pictures those records show, at
//   GET /event/image/<name>.png
//
// The records served are chosen with POST /_control/eventpopup (loopback only):
//   {"case": NAME}        one of the scenario sets below ("none", the default, is an empty list)
//   {"events": [...]}     exactly these records; "{origin}" in any text becomes this server's
//                         origin ("http://127.0.0.1:PORT"), so a record can point at a picture here
// GET /_control/eventpopup lists the case in force and every case name.
//
// The pictures are drawn by this program (flat shapes with smooth edges, written as PNG):
//   party     800 x 600, a card with balloons and confetti; its OK area [500, 480, 200, 80] (a green
//             button with a tick), its close area [720, 20, 60, 60] (a round button with a cross)
//   wide      1600 x 500, the same look, to try a picture wider than a small screen
//   giant     a PNG header that claims 5000 x 5000 pixels (nothing behind it)
//   broken    a text that is no picture
//   truncated the first half of "party"
#include <httplib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/Faults.h"
#include "server/Json.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

using json = nlohmann::ordered_json;

// ---- PNG writing (RGB, stored deflate blocks: no compression library needed) ----

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    // The table is built once, on the first call. Entry i is the result of pushing byte i through
    // eight shift steps, so the loop below handles a whole byte per lookup.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverting on entry and on exit lets calls be chained: passing an earlier result as `crc`
    // undoes its final inversion and continues the sum. The default 0 starts from all ones, as PNG
    // requires.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Appends v with its highest byte first, the order PNG and the zlib trailer use: 800 (0x320)
// becomes 00 00 03 20.
void put32(std::string& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// Appends one PNG chunk. The length counts only `data`, while the checksum covers the four type
// letters and the data, so the two are joined before the sum is taken. `type` must have four
// characters.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// Expects `rgb` to hold w * h * 3 bytes, row by row from the top, as Canvas::bytes() returns them.
// Nothing is compressed, so an 800 x 600 picture takes 1,440,773 bytes.
std::string encodePng(int w, int h, const std::vector<uint8_t>& rgb) {
    std::string raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored as they are. This is
        // the + 1 in the reserve above.
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&rgb[size_t(y) * w * 3]), size_t(w) * 3);
    }
    // The two-byte zlib header. Read as one big-endian number it must be a multiple of 31: 0x7801
    // = 30721 = 31 * 991.
    std::string z = "\x78\x01";
    // Adler-32 of the unpacked bytes, filter bytes included. Reducing at every step keeps both
    // sums below 65521, so they can't overflow and fit in 16 bits each.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, since its length field has 16 bits. For 800 x 600,
    // 1,440,600 raw bytes make 21 full blocks and a last one of 64,365. The `at == 0` test lets
    // empty input still produce the one final block a stream needs.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        // Bit 0 marks the final block and the two type bits stay 0 for "stored". The rest of the
        // byte is padding, as a stored block's length starts on a byte boundary.
        z += char(last ? 1 : 0);
        // The length goes low byte first, followed by its complement, which decoders check. 64,365
        // (0xFB6D) is written as 6D FB 92 04.
        z += char(n & 0xFF);
        z += char(n >> 8);
        z += char(~n & 0xFF);
        z += char((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        if (last) break;
    }
    // Unlike the block lengths, the Adler-32 trailer is big-endian, with b in the upper half.
    put32(z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // Eight bits per channel, colour type 2 (RGB), then the standard compression and filter
    // methods and no interlacing. The explicit length 5 is needed because the zero bytes would
    // otherwise end the string early.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

// ---- drawing: shapes as signed distances, one pixel of smoothing at their edges ----

struct Rgb {
    float r, g, b;
};
constexpr Rgb rgb(uint32_t hex) { return {float((hex >> 16) & 0xFF), float((hex >> 8) & 0xFF), float(hex & 0xFF)}; }

// Signed distance from (px, py) to a box of half-sizes (hx, hy) centred at the origin.
float boxDistance(float px, float py, float hx, float hy) {
    // Positive parts measure how far the point lies outside on each axis, and the last term gives
    // the negative depth inside. With half-sizes (10, 5), the point (13, 9) gives (3, 4) and so 5,
    // while the centre gives -5.
    float qx = std::fabs(px) - hx, qy = std::fabs(py) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f);
}

// A picture kept as float colours, so that repeated blending doesn't round at each step. Every
// shape method passes paint() a bounding box and a distance function that is negative inside the
// shape, zero on its edge and positive outside. Shapes blend over what is already there, so the
// order of calls decides what covers what.
class Canvas {
public:
    Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(size_t(w) * h, fill) {}

    // Rounded rectangle from (x, y), size (rw, rh), corner radius r.
    void roundRect(float x, float y, float rw, float rh, float r, Rgb c, float alpha = 1) {
        // The box is shrunk by r on each side and the distance then reduced by r, which grows it
        // back with round corners. r should be at most half the shorter side; at exactly half the
        // result is a pill: 200 x 80 with r = 40 leaves a core of half-sizes 60 and 0.
        float cx = x + rw / 2, cy = y + rh / 2, hx = rw / 2 - r, hy = rh / 2 - r;
        paint(x - 1, y - 1, x + rw + 1, y + rh + 1, c, alpha,
              [=](float px, float py) { return boxDistance(px - cx, py - cy, hx, hy) - r; });
    }
    void circle(float cx, float cy, float r, Rgb c, float alpha = 1) {
        paint(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, c, alpha,
              [=](float px, float py) { return std::hypot(px - cx, py - cy) - r; });
    }
    void ellipse(float cx, float cy, float rx, float ry, Rgb c) {
        paint(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, c, 1, [=](float px, float py) {
            // An approximation: k is 1 exactly on the outline, and scaling by the smaller radius
            // turns it into rough pixels. It is exact along the short axis; at the long ends the
            // smoothing is wider. With radii 20 and 10, a point 1 px past the long end gives 0.5.
            float k = std::hypot((px - cx) / rx, (py - cy) / ry);
            return (k - 1) * std::min(rx, ry);
        });
    }
    // A stroke from (ax, ay) to (bx, by) of half-width r, round ends.
    void line(float ax, float ay, float bx, float by, float r, Rgb c, float alpha = 1) {
        paint(std::min(ax, bx) - r - 1, std::min(ay, by) - r - 1, std::max(ax, bx) + r + 1, std::max(ay, by) + r + 1, c,
              alpha, [=](float px, float py) {
                  float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
                  // t is the place on the stroke nearest to the point, clamped to its ends, which
                  // makes them round. The small floor avoids dividing by zero when both ends
                  // coincide; the stroke is then a dot.
                  float t = std::clamp((wx * vx + wy * vy) / std::max(vx * vx + vy * vy, 1e-6f), 0.0f, 1.0f);
                  return std::hypot(wx - t * vx, wy - t * vy) - r;
              });
    }
    // A five-pointed star with rounded tips, centred at (cx, cy), outer radius r.
    void star(float cx, float cy, float r, Rgb c) {
        std::array<std::pair<float, float>, 10> v{};
        // Corners alternate between tips and notches every 36 degrees, starting straight up
        // because y grows downwards. The radius is cut by 3 since the distance function adds 3
        // back: r = 40 puts tips at 37 and notches at 16.65.
        for (int i = 0; i < 10; ++i) {
            float a = -1.5707963f + float(i) * 0.62831853f, k = (i % 2 ? 0.45f : 1.0f) * (r - 3);
            v[i] = {cx + k * std::cos(a), cy + k * std::sin(a)};
        }
        paint(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, c, 1, [v](float px, float py) {
            float d = 1e9f;
            bool inside = false;
            // j trails i and begins at the last corner, so the edge that closes the outline is
            // included.
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                auto [ax, ay] = v[j];
                auto [bx, by] = v[i];
                float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
                float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
                d = std::min(d, std::hypot(wx - t * vx, wy - t * vy));
                // Each edge crossed by a ray from the point flips `inside`, so an odd count means
                // inside. The first test fails for horizontal edges, so the division by vy never
                // meets a zero.
                if ((ay > py) != (by > py) && px < ax + (py - ay) * vx / vy) inside = !inside;
            }
            return (inside ? -d : d) - 3;  // 3 px of rounding
        });
    }
    // Later shapes are drawn only inside this rounded rectangle (none: everywhere).
    void clipTo(float x, float y, float rw, float rh, float r) { clip_ = {x, y, rw, rh, r}; }
    void noClip() { clip_.reset(); }

    // Returns the pixels row by row, three bytes each, for encodePng(). Clamping comes first
    // because converting a float outside the byte's range is undefined; fractions are cut off, not
    // rounded.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        out.reserve(px_.size() * 3);
        for (const Rgb& p : px_) {
            out.push_back(uint8_t(std::clamp(p.r, 0.0f, 255.0f)));
            out.push_back(uint8_t(std::clamp(p.g, 0.0f, 255.0f)));
            out.push_back(uint8_t(std::clamp(p.b, 0.0f, 255.0f)));
        }
        return out;
    }

private:
    // Blends colour c into the pixels of the box (x0, y0)-(x1, y1) as far as `sdf` says they are
    // covered. Callers make the box one pixel larger than the shape so that its soft edge isn't
    // cut off.
    template <class F>
    void paint(float x0, float y0, float x1, float y1, Rgb c, float alpha, F sdf) {
        // Limiting the box to the canvas keeps the pixel index in range. A shape wholly outside
        // gives empty loops.
        int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        int ix1 = std::min(w_, int(std::ceil(x1))), iy1 = std::min(h_, int(std::ceil(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                // The distance is taken at the pixel's centre. Half a pixel inside the edge or
                // deeper counts as full cover, on the edge as half, and half a pixel outside or
                // farther as none.
                float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                float cover = std::clamp(0.5f - sdf(fx, fy), 0.0f, 1.0f) * alpha;
                // The clip's cover is multiplied in, so its edge is as smooth as that of a shape.
                if (clip_) cover *= std::clamp(0.5f - clip_->distance(fx, fy), 0.0f, 1.0f);
                if (cover <= 0) continue;
                Rgb& p = px_[size_t(y) * w_ + x];
                // Moves each channel towards c by the share covered: from 200 to 100 with cover
                // 0.25 gives 175.
                p = {p.r + (c.r - p.r) * cover, p.g + (c.g - p.g) * cover, p.b + (c.b - p.b) * cover};
            }
    }
    struct Clip {
        float x, y, w, h, r;
        float distance(float px, float py) const {
            return boxDistance(px - x - w / 2, py - y - h / 2, w / 2 - r, h / 2 - r) - r;
        }
    };
    int w_, h_;
    std::vector<Rgb> px_;
    std::optional<Clip> clip_;
};

// The event card: a sky panel, a sun, balloons, confetti, a ribbon and two round-cornered buttons.
// `okArea` and `closeArea` are [x, y, w, h].
std::string drawCard(int w, int h, std::array<int, 4> okArea, std::array<int, 4> closeArea) {
    Canvas c(w, h, rgb(0xFFF4DC));
    c.roundRect(14, 14, float(w - 28), float(h - 28), 36, rgb(0x9ED8F5));
    // The ground below is drawn as a plain band across the full width, so the clip is what gives
    // it the panel's margins and round corners.
    c.clipTo(14, 14, float(w - 28), float(h - 28), 36);
    c.roundRect(0, float(h) * 0.62f, float(w), float(h) * 0.38f, 0, rgb(0x8FD17E));
    // This hill has the ground's colour and its top is at 0.56 of the height, above the band's
    // 0.62, so the two merge into one curved horizon.
    c.ellipse(float(w) * 0.3f, float(h) * 0.64f, float(w) * 0.34f, float(h) * 0.08f, rgb(0x8FD17E));
    c.ellipse(float(w) * 0.78f, float(h) * 0.66f, float(w) * 0.3f, float(h) * 0.07f, rgb(0x7CC46C));
    c.circle(110, 110, 58, rgb(0xFFE06B));
    c.circle(110, 110, 46, rgb(0xFFD23F));
    // Balloons with strings.
    struct Balloon {
        float x, y, r;
        uint32_t colour;
    };
    // Positions are fractions of the canvas but radii are pixels: on a wider card the balloons
    // move apart without growing.
    const Balloon balloons[] = {
        {0.34f, 0.30f, 52, 0xF2667A}, {0.47f, 0.22f, 58, 0xFFB347}, {0.60f, 0.32f, 50, 0x7B8CF2}};
    for (const auto& b : balloons) {
        float x = b.x * float(w), y = b.y * float(h);
        // The string is drawn first, so that the knot drawn last covers its upper end.
        c.line(x, y + b.r * 1.15f, x - 10, y + b.r * 3.0f, 2, rgb(0x5A6B8C));
        c.ellipse(x, y, b.r * 0.86f, b.r, rgb(b.colour));
        c.ellipse(x - b.r * 0.3f, y - b.r * 0.35f, b.r * 0.18f, b.r * 0.26f, rgb(0xFFFFFF));
        c.line(x - 7, y + b.r + 6, x + 7, y + b.r + 6, 5, rgb(b.colour));
    }
    // Confetti.
    const uint32_t colours[] = {0xF2667A, 0xFFB347, 0x7B8CF2, 0x4CC38A, 0xFFD23F};
    for (int i = 0; i < 26; ++i) {
        // Fixed arithmetic instead of random numbers gives the same picture on every run. With w =
        // 800 and h = 600, i = 5 lands at x = 785 % 720 + 40 = 105 and y = 445 % 300 + 30 = 175.
        // Both divisors must stay above zero, so w must be more than 80.
        float x = float((i * 157) % (w - 80) + 40), y = float((i * 89) % int(float(h) * 0.5f) + 30);
        float a = float(i) * 0.9f;
        c.line(x, y, x + 14 * std::cos(a), y + 14 * std::sin(a), 4, rgb(colours[i % 5]));
    }
    c.star(float(w) * 0.16f, float(h) * 0.78f, 40, rgb(0xFFD23F));
    c.star(float(w) * 0.82f, float(h) * 0.2f, 26, rgb(0xFFFFFF));
    // The buttons follow the areas passed in, which needn't lie inside the panel, so the clip ends
    // here.
    c.noClip();
    // The OK button: a green pill with a tick, a darker rim below.
    auto [ox, oy, ow, oh] = okArea;
    // The rim is the same pill moved down 6 px and then mostly covered, leaving a strip below. It
    // therefore reaches 6 px past okArea: to y = 566 for an area that ends at 560.
    c.roundRect(float(ox), float(oy + 6), float(ow), float(oh), float(oh) / 2, rgb(0x2E8B57));
    c.roundRect(float(ox), float(oy), float(ow), float(oh), float(oh) / 2, rgb(0x43B968));
    float tx = float(ox) + float(ow) / 2, ty = float(oy) + float(oh) / 2;
    c.line(tx - 30, ty + 2, tx - 8, ty + 22, 8, rgb(0xFFFFFF));
    c.line(tx - 8, ty + 22, tx + 32, ty - 20, 8, rgb(0xFFFFFF));
    // The close button: a white disc with a grey cross.
    auto [cx, cy, cw, ch] = closeArea;
    // Half the shorter side keeps the white disc within the area even if it isn't square. [720,
    // 20, 60, 60] gives radius 30 around (750, 50).
    float r = float(std::min(cw, ch)) / 2, mx = float(cx) + float(cw) / 2, my = float(cy) + float(ch) / 2;
    c.circle(mx, my + 3, r, rgb(0x6A87A8), 0.6f);
    c.circle(mx, my, r, rgb(0xFFFFFF));
    float k = r * 0.38f;
    c.line(mx - k, my - k, mx + k, my + k, r * 0.13f, rgb(0x56607A));
    c.line(mx - k, my + k, mx + k, my - k, r * 0.13f, rgb(0x56607A));
    return encodePng(w, h, c.bytes());
}

// Draws a picture on its first request and keeps it. An unknown name gives an empty string and
// isn't cached, so requests for made-up names don't grow the map. The lock is held while drawing,
// so simultaneous requests don't draw the same picture twice. The reference stays valid after the
// lock is released, because map entries don't move and none is ever removed or changed.
const std::string& picture(const std::string& name) {
    static std::mutex m;
    static std::map<std::string, std::string> cache;
    std::lock_guard lock(m);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::string bytes;
    if (name == "party") {
        bytes = drawCard(800, 600, {500, 480, 200, 80}, {720, 20, 60, 60});
    } else if (name == "wide") {
        bytes = drawCard(1600, 500, {1300, 380, 240, 90}, {1510, 20, 66, 66});
    } else if (name == "giant") {
        // The whole file is 45 bytes: signature, header and end, with no IDAT chunk. A reader that
        // reserves RGB memory from the header alone would ask for 75,000,000 bytes.
        std::string ihdr;
        put32(ihdr, 5000);
        put32(ihdr, 5000);
        ihdr += std::string("\x08\x02\x00\x00\x00", 5);
        bytes = "\x89PNG\r\n\x1a\n";
        chunk(bytes, "IHDR", ihdr);
        chunk(bytes, "IEND", "");
    } else if (name == "broken") {
        bytes = "this is not a picture\n";
    } else if (name == "truncated") {
        // Drawn again instead of taken from picture("party"), which would lock `m` a second time
        // on the same thread. The cut falls inside the pixel data, so the header still reads as a
        // valid 800 x 600 picture.
        const std::string& full = drawCard(800, 600, {500, 480, 200, 80}, {720, 20, 60, 60});
        bytes = full.substr(0, full.size() / 2);
    } else {
        static const std::string none;
        return none;
    }
    return cache.emplace(name, std::move(bytes)).first->second;
}

// ---- the records ----

json dates(json record) {
    // A range this wide keeps a record current by default; the "future" and "ended" cases then
    // overwrite one end of it.
    record["start_date"] = "20000101000000";
    record["end_date"] = "20991231235959";
    return record;
}

json alertDialog(const std::string& title, const std::string& message) {
    return {{"type", "alert"}, {"title", title}, {"message", message}, {"ok_btn", "Let's go!"}, {"close_btn", "Later"}};
}

// Both areas are those picture() uses to draw "party". A dialog for a picture with other areas
// must replace them, as "image_wide" does. The double braces around "url" make an object; a single
// pair would make a list of two strings.
json imageDialog(const std::string& origin, const std::string& name = "party") {
    return {{"type", "image"},
            {"image", {{"url", origin + "/event/image/" + name + ".png"}}},
            {"ok_rect", {500, 480, 200, 80}},
            {"close_rect", {720, 20, 60, 60}}};
}

// ordered_json keeps keys in the order they were added, so records come out as event_id, the
// dates, url, expose, dialog. Replacing a value later doesn't move its key.
json record(const std::string& id, const std::string& url, json expose, json dialog) {
    json r;
    r["event_id"] = id;
    r = dates(std::move(r));
    r["url"] = url;
    r["expose"] = std::move(expose);
    r["dialog"] = std::move(dialog);
    return r;
}

json expose(const std::string& type, int value) { return {{"type", type}, {"value", value}}; }

// The names the control endpoint accepts. A new case needs an entry here and a branch in
// recordsFor(); with the entry alone it is accepted but serves an empty list, which is how "none"
// works.
const std::vector<std::string>& caseNames() {
    static const std::vector<std::string> names = {"none",
                                                   "alert",
                                                   "image",
                                                   "times",
                                                   "until_ok",
                                                   "period",
                                                   "other_expose",
                                                   "language",
                                                   "country_allowed",
                                                   "country_restricted",
                                                   "installed",
                                                   "not_installed",
                                                   "run_installed_app",
                                                   "login_link",
                                                   "own_link",
                                                   "two_events",
                                                   "future",
                                                   "ended",
                                                   "malformed",
                                                   "image_wide",
                                                   "image_giant",
                                                   "image_broken",
                                                   "image_truncated",
                                                   "image_bad_rect"};
    return names;
}

// Builds the list afresh on each call, because the links and picture addresses depend on `origin`.
// It doesn't touch the shared state, so it can be called with the state's lock held.
json recordsFor(const std::string& which, const std::string& origin) {
    const std::string web = origin + "/store?store=google&id=event";
    json list = json::array();
    auto simple = [&](const std::string& id, json exp) {
        return record(id, web, std::move(exp), alertDialog("Puzzle party!", "New animal puzzles are here."));
    };
    if (which == "alert") {
        // The doubled backslash puts a backslash and the letter n into the message, not a line
        // break.
        list.push_back(record("1001", web, expose("times", 1),
                              alertDialog("Puzzle party!", "New animal puzzles are here.\\nCome and play!")));
    } else if (which == "image") {
        list.push_back(record("2001", web, expose("times", 3), imageDialog(origin)));
    } else if (which == "times") {
        list.push_back(simple("3001", expose("times", 2)));
    } else if (which == "until_ok") {
        list.push_back(simple("3002", expose("until_ok", 3)));
    } else if (which == "period") {
        list.push_back(simple("3003", expose("period", 0)));
    } else if (which == "other_expose") {
        list.push_back(simple("3004", expose("always", 0)));
    } else if (which == "language") {
        json r = simple("4001", expose("times", 5));
        r["language"] = {"ko-KR", "ja"};
        list.push_back(r);
    } else if (which == "country_allowed") {
        json r = simple("4002", expose("times", 5));
        r["condition"] = {{"allowed_country", {"KR", "JP"}}};
        list.push_back(r);
    } else if (which == "country_restricted") {
        json r = simple("4003", expose("times", 5));
        r["condition"] = {{"restricted_country", {"US"}}};
        list.push_back(r);
    } else if (which == "installed" || which == "not_installed") {
        json r = simple(which == "installed" ? "4004" : "4005", expose("times", 5));
        r["condition"] = {{"installed", which == "installed" ? "intalled" : "not"},
                          {"check_scheme", "kvsiblingapp://"}};
        list.push_back(r);
    } else if (which == "run_installed_app") {
        json r = simple("4006", expose("times", 5));
        r["condition"] = {{"check_scheme", "kvsiblingapp://open"}, {"run_installed_app", true}};
        list.push_back(r);
    } else if (which == "login_link" || which == "own_link") {
        list.push_back(
            record(which == "login_link" ? "4007" : "4008",
                   which == "login_link" ? "puzzleparade://account?action=loginpopup" : "puzzleparade://event?id=4008",
                   expose("times", 5), alertDialog("Join us!", "Sign in to keep your stickers.")));
    } else if (which == "two_events") {
        list.push_back(simple("5001", expose("times", 5)));
        list.push_back(simple("5002", expose("times", 5)));
    } else if (which == "future" || which == "ended") {
        // Only one date changes, and the range stays in order: "future" runs from the start to the
        // end of 2099, "ended" from 2000 to the start of 2001.
        json r = simple(which == "future" ? "5003" : "5004", expose("times", 5));
        if (which == "future")
            r["start_date"] = "20990101000000";
        else
            r["end_date"] = "20010101000000";
        list.push_back(r);
    } else if (which == "malformed") {
        // Five records with one defect each: no id, no url, a number as url, a country given as
        // text instead of a list, and a start date that is no date. The sound record 6006 comes
        // last, so it shows whether a reader gets past the bad ones.
        json noId = simple("x", expose("times", 1));
        noId.erase("event_id");
        list.push_back(noId);
        json noUrl = simple("6002", expose("times", 1));
        noUrl.erase("url");
        list.push_back(noUrl);
        json badUrl = simple("6003", expose("times", 1));
        badUrl["url"] = 7;
        list.push_back(badUrl);
        json badCountry = simple("6004", expose("times", 1));
        badCountry["condition"] = {{"allowed_country", "KR"}};
        list.push_back(badCountry);
        json badStart = simple("6005", expose("times", 1));
        badStart["start_date"] = "soon";
        list.push_back(badStart);
        list.push_back(simple("6006", expose("times", 1)));
    } else if (which == "image_wide") {
        json d = imageDialog(origin, "wide");
        // These must equal the areas picture() passes to drawCard() for "wide", or the buttons
        // seen and the areas sent would differ.
        d["ok_rect"] = {1300, 380, 240, 90};
        d["close_rect"] = {1510, 20, 66, 66};
        list.push_back(record("7001", web, expose("times", 3), d));
    } else if (which == "image_giant" || which == "image_broken" || which == "image_truncated") {
        // Dropping the six characters of "image_" leaves the picture's name: "image_giant" becomes
        // "giant".
        list.push_back(record("7002", web, expose("times", 3), imageDialog(origin, which.substr(6))));
    } else if (which == "image_bad_rect") {
        json d = imageDialog(origin);
        // Both areas leave the 800 x 600 picture: this one would end at (1100, 950), and the close
        // area starts at (-50, -50), with only its lower right quarter on the picture.
        d["ok_rect"] = {700, 550, 400, 400};
        d["close_rect"] = {-50, -50, 100, 100};
        list.push_back(record("7003", web, expose("times", 3), d));
    }
    return list;
}

// Walks lists and objects to any depth and changes text values in place; object keys stay as they
// are.
void substitute(json& j, const std::string& origin) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The search resumes behind the inserted text, so an origin is never scanned itself and
        // the loop always ends. The 8 is the length of "{origin}".
        for (size_t at = s.find("{origin}"); at != std::string::npos; at = s.find("{origin}", at + origin.size()))
            s.replace(at, 8, origin);
        j = s;
    } else if (j.is_structured()) {
        for (auto& v : j) substitute(v, origin);
    }
}

// What the control endpoint sets and eventRecordsFor() reads. Requests may run on several threads,
// so both fields are used only with `mutex` held.
struct EventState {
    std::mutex mutex;
    std::string which = "none";
    // When set, this wins over `which`, even if the list is empty.
    std::optional<json> custom;
};
EventState& state() {
    static EventState s;
    return s;
}

bool loopback(const httplib::Request& req) { return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1"; }

class EventService : public Service {
public:
    const char* name() const override { return "event"; }
    std::vector<std::string> paths() const override { return {"/event/image"}; }
    void mount(ServiceContext& ctx) override {
        // The pattern allows no dots or slashes in the name. The handler keeps a reference to
        // `ctx`, which must therefore outlive the server's use of it.
        ctx.server.Get(R"(/event/image/([A-Za-z0-9_-]+)\.png)",
                       [&ctx](const httplib::Request& req, httplib::Response& res) {
                           // Faults come first: when one has filled in the answer, the request is
                           // neither recorded nor given a picture.
                           if (ctx.faults.apply(req, res)) return;
                           std::string which = req.matches.size() > 1 ? std::string(req.matches[1]) : "";
                           // Recorded before the lookup, so requests for unknown pictures are
                           // recorded too.
                           ctx.store.addReceived("event", req.method, req.path, "", "picture");
                           const std::string& bytes = picture(which);
                           if (bytes.empty()) {
                               res.status = 404;
                               res.set_content("no such picture\n", "text/plain");
                               return;
                           }
                           // The giant and truncated pictures still go out as image/png, so a
                           // client finds the problem only in the bytes.
                           res.set_content(bytes, which == "broken" ? "text/plain" : "image/png");
                       });
        ctx.server.Get("/_control/eventpopup", [](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(state().mutex);
            res.set_content(
                json{{"ok", true}, {"case", state().custom ? "custom" : state().which}, {"cases", caseNames()}}.dump() +
                    "\n",
                "application/json");
        });
        ctx.server.Post("/_control/eventpopup", [](const httplib::Request& req, httplib::Response& res) {
            if (!loopback(req)) {
                res.status = 403;
                res.set_content("loopback only\n", "text/plain");
                return;
            }
            json body = parseJson(req.body);
            auto fail = [&res](const std::string& why) {
                res.status = 400;
                res.set_content(json{{"ok", false}, {"error", why}, {"cases", caseNames()}}.dump() + "\n",
                                "application/json");
            };
            // "events" wins if the body also has "case". Only the list itself is checked, not its
            // records, so deliberately malformed ones can be served.
            if (body.is_object() && body.contains("events")) {
                if (!body["events"].is_array()) return fail("events is a list");
                std::lock_guard lock(state().mutex);
                state().custom = body["events"];
                res.set_content(json{{"ok", true}, {"case", "custom"}}.dump() + "\n", "application/json");
                return;
            }
            // The case may also come as a request parameter; a text in the JSON body replaces it.
            // With neither, the name is empty and is refused as unknown.
            std::string which = req.get_param_value("case");
            if (body.is_object() && body.contains("case") && body["case"].is_string()) which = body["case"];
            // Checked before the state is touched, so a refused request leaves the case in force
            // unchanged.
            if (std::find(caseNames().begin(), caseNames().end(), which) == caseNames().end())
                return fail("unknown case");
            std::lock_guard lock(state().mutex);
            // Both fields change under one lock. Without the reset, an earlier custom list would
            // go on hiding the chosen case.
            state().which = which;
            state().custom.reset();
            res.set_content(json{{"ok", true}, {"case", which}}.dump() + "\n", "application/json");
        });
    }
};

}  // namespace

nlohmann::ordered_json eventRecordsFor(const std::string& origin) {
    std::lock_guard lock(state().mutex);
    if (state().custom) {
        // The copy is what gets filled in. The stored list keeps its "{origin}" marks, so each
        // call can use a different origin.
        json list = *state().custom;
        substitute(list, origin);
        return list;
    }
    return recordsFor(state().which, origin);
}

std::unique_ptr<Service> makeEventService() { return std::make_unique<EventService>(); }

}  // namespace pps
