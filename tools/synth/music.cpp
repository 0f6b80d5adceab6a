/*
 * Turns a short text description of a tune into a looping stereo mix. The text is parsed into a
 * Track, a Composer expands its form into a flat list of note events timed in beats, and
 * renderTrack renders each event and mixes it into a buffer exactly one loop long. Echo and reverb
 * then run circularly over the finished mix, so they must come after the last note, and loudness
 * is set at the end. Random choices come from generators seeded from the track's seed, so adding
 * or reordering random draws can change how existing tracks sound.
 */
#include "music.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "instruments.h"

namespace syn {

namespace {

struct Chord {
    int degree = 0;      // scale degree 0..6
    bool minor = false;  // quality from the numeral's case
    double startBeat = 0, beats = 4;
};

// Covers four bars, 16 beats. Chords are kept in ascending startBeat order and there is at least
// one per bar; chordAt() relies on both.
struct Section {
    std::string name;           // "A", "A2", "B", ...
    std::vector<Chord> chords;  // relative to the section start
};

// The defaults form a complete tune, so text that sets nothing still renders. The root is a MIDI
// note, swing and echoBeats are in beats, and an echoBeats of 0 turns the echo off.
struct Track {
    double tempo = 110, swing = 0, reverb = 0.16, echoBeats = 0;
    int root = 60, leadOct = 0, seed = 1;
    std::vector<int> scale = {0, 2, 4, 5, 7, 9, 11};
    std::vector<std::string> form = {"A", "A2", "B", "A2"};
    std::map<std::string, std::vector<std::string>> progs;  // section name -> numerals per bar
    Inst lead = Inst::Marimba, leadB = Inst::Marimba, arp = Inst::Pluck, pad = Inst::Pad,
         bass = Inst::Bass;
    bool hasArp = true, hasPad = true, hasBass = true, hasLeadB = false, hasDouble = false;
    Inst dbl = Inst::Flute;  // optional voice doubling the melody an octave lower
    std::string arpPattern = "up", bassPattern = "root", drums = "light";
};

// Beat and len are in beats, with beat counted from the start of the loop rather than the section.
// Pan runs from -1 (left) to 1 (right).
struct Event {
    double beat, len, midi, vel, pan, gain;
    Inst inst;
};

// Semitone offsets from the root. A new scale needs seven entries, because chord degrees 0 to 6
// index it without a bounds check.
const std::map<std::string, std::vector<int>>& scales() {
    static const std::map<std::string, std::vector<int>> m = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},      {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"mixolydian", {0, 2, 4, 5, 7, 9, 10}}, {"lydian", {0, 2, 4, 6, 7, 9, 11}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},
    };
    return m;
}

// Compares the whole string, so "vi" gives degree 5 minor, while mixed case such as "Vi" fails. On
// failure both outputs keep their old values.
bool parseNumeral(const std::string& s, int& degree, bool& minor) {
    static const char* up[] = {"I", "II", "III", "IV", "V", "VI", "VII"};
    for (int d = 6; d >= 0; --d) {
        std::string u = up[d], l;
        for (char c : u) l += char(std::tolower(c));
        if (s == u) {
            degree = d;
            minor = false;
            return true;
        }
        if (s == l) {
            degree = d;
            minor = true;
            return true;
        }
    }
    return false;
}

// Returns an empty string on success, otherwise a message; after an error the Track may be partly
// filled. A known key without a value falls through every branch to the "cannot read" error. A key
// that starts with "prog" stores its bars under the rest of the name, so "progA2 I IV V I" fills
// section "A2".
std::string parse(const std::string& text, Track& tr) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // A '#' cuts the line wherever it stands; lines left with no words are skipped but still
        // counted, so error messages give the right line number.
        if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key)) continue;
        std::vector<std::string> v;
        for (std::string w; ls >> w;) v.push_back(w);
        auto need = [&](size_t n) { return v.size() >= n; };
        auto inst = [&](const std::string& name, Inst& out) {
            // Thrown rather than returned so that the catch below adds the line number, as it also
            // does for numbers that stod or stoi reject.
            if (!instFromName(name, out))
                throw std::runtime_error("unknown instrument '" + name + "'");
        };
        try {
            if (key == "tempo" && need(1))
                tr.tempo = std::stod(v[0]);
            else if (key == "root" && need(1))
                tr.root = std::stoi(v[0]);
            else if (key == "seed" && need(1))
                tr.seed = std::stoi(v[0]);
            else if (key == "swing" && need(1))
                tr.swing = std::stod(v[0]);
            else if (key == "reverb" && need(1))
                tr.reverb = std::stod(v[0]);
            else if (key == "echo" && need(1))
                tr.echoBeats = std::stod(v[0]);
            else if (key == "leadOct" && need(1))
                tr.leadOct = std::stoi(v[0]);
            else if (key == "scale" && need(1)) {
                auto it = scales().find(v[0]);
                if (it == scales().end())
                    return "line " + std::to_string(lineNo) + ": unknown scale";
                tr.scale = it->second;
            } else if (key == "form" && need(1))
                tr.form = v;
            else if (key.rfind("prog", 0) == 0 && need(1))
                tr.progs[key.substr(4)] = v;
            else if (key == "lead" && need(1))
                inst(v[0], tr.lead);
            else if (key == "leadB" && need(1)) {
                inst(v[0], tr.leadB);
                tr.hasLeadB = true;
            } else if (key == "double" && need(1)) {
                inst(v[0], tr.dbl);
                tr.hasDouble = true;
            } else if (key == "arp" && need(1)) {
                if (v[0] == "none")
                    tr.hasArp = false;
                else {
                    inst(v[0], tr.arp);
                    // Pattern names are not checked here. One that accompany() does not know plays
                    // its default pattern; bass patterns work the same way.
                    if (v.size() > 1) tr.arpPattern = v[1];
                }
            } else if (key == "pad" && need(1)) {
                if (v[0] == "none")
                    tr.hasPad = false;
                else
                    inst(v[0], tr.pad);
            } else if (key == "bass" && need(1)) {
                if (v[0] == "none")
                    tr.hasBass = false;
                else {
                    inst(v[0], tr.bass);
                    if (v.size() > 1) tr.bassPattern = v[1];
                }
            } else if (key == "drums" && need(1))
                tr.drums = v[0];
            else
                return "line " + std::to_string(lineNo) + ": cannot read '" + key + "'";
        } catch (const std::exception& e) {
            return "line " + std::to_string(lineNo) + ": " + e.what();
        }
    }
    if (tr.tempo < 40 || tr.tempo > 220) return "tempo out of range";
    // Done after the loop so that a "lead" line applies to the B sections too, wherever it stands
    // in the text.
    if (!tr.hasLeadB) tr.leadB = tr.lead;
    return "";
}

// Pitch classes of a diatonic triad on `degree`, third chosen by the numeral's case.
std::vector<int> chordPcs(const Track& tr, const Chord& c) {
    // With root 60 in major, V gives 67 and the pitch classes 7, 11 and 2. The fifth is 7
    // semitones on every degree, including the seventh.
    int r = tr.root + tr.scale[size_t(c.degree)];
    return {r % 12, (r + (c.minor ? 3 : 4)) % 12, (r + 7) % 12};
}

bool inPcs(int midi, const std::vector<int>& pcs) {
    // Pitch classes in the list must already lie in 0..11; only the note is folded into that
    // range, which also handles negative notes.
    for (int p : pcs)
        if (((midi % 12) + 12) % 12 == p) return true;
    return false;
}

// Rhythms of one bar on an eighth-note grid: pairs of (onset slot, length in slots).
using Rhythm = std::vector<std::pair<int, int>>;
// Slots 0 to 7 span a bar of four beats, and a gap between entries is a rest: {0, 2}, {3, 1}
// leaves slot 2 silent. Each rhythm has onsets at slots 0 and 4, so a chord change at mid-bar
// meets a melody note. Changing the number of entries alters which rhythms existing seeds pick.
const std::vector<Rhythm>& bodyRhythms() {
    static const std::vector<Rhythm> r = {
        {{0, 2}, {2, 2}, {4, 2}, {6, 2}},
        {{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}},
        {{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}, {6, 2}},
        {{0, 4}, {4, 2}, {6, 2}},
        {{0, 3}, {3, 1}, {4, 2}, {6, 2}},
        {{0, 2}, {2, 2}, {4, 4}},
        {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 2}},
        {{0, 2}, {3, 1}, {4, 2}, {6, 2}},
        {{0, 3}, {3, 1}, {4, 3}, {7, 1}},
    };
    return r;
}
// Used for a section's fourth bar. Each ends on a note of at least three slots, so the phrase
// comes to rest.
const std::vector<Rhythm>& endRhythms() {
    static const std::vector<Rhythm> r = {
        {{0, 2}, {2, 2}, {4, 4}},
        {{0, 4}, {4, 4}},
        {{0, 6}},
        {{0, 2}, {2, 2}, {4, 3}},
    };
    return r;
}

// Keeps a reference to the Track, which must outlive it and have passed parse() first.
class Composer {
public:
    Composer(const Track& tr) : tr_(tr) {
        // The melody centres an octave above the root, shifted by leadOct. Root 60 with leadOct 0
        // gives centre 72 and a range of 64 to 86, filtered down to scale notes.
        center_ = tr.root + 12 + 12 * tr.leadOct;
        for (int m = center_ - 8; m <= center_ + 14; ++m) {
            // The second modulo keeps the result in 0..11 when a negative leadOct puts notes below
            // the root.
            int pc = ((m - tr.root) % 12 + 12) % 12;
            for (int s : tr.scale)
                if (s == pc) {
                    lead_.push_back(m);
                    break;
                }
        }
    }

    // Events come out section by section, melody before accompaniment, not sorted by time. The
    // total is 16 beats per form entry, so the default four-part form gives 64.
    std::vector<Event> compose(double& totalBeats) {
        std::vector<Event> ev;
        double at = 0;
        for (size_t si = 0; si < tr_.form.size(); ++si) {
            const std::string& name = tr_.form[si];
            Section sec = section(name);
            // The last section closes on the tonic whatever its name, because the loop jumps back
            // to the start after it.
            const bool last = si + 1 == tr_.form.size();
            const bool tonicEnd = last || name.size() > 1;  // "A2", "B2": a closing phrase
            melody(sec, at, tonicEnd, ev);
            accompany(sec, at, ev);
            at += 16;
        }
        totalBeats = at;
        return ev;
    }

private:
    // Looks up the exact name, then its first letter, then uses I IV V I, so "A2" borrows the
    // chords of "A" unless it has its own. Fewer than four bars repeat from the first; bars past
    // the fourth are ignored.
    Section section(const std::string& name) {
        Section s;
        s.name = name;
        auto it = tr_.progs.find(name);
        if (it == tr_.progs.end()) it = tr_.progs.find(name.substr(0, 1));
        std::vector<std::string> bars =
            it != tr_.progs.end() ? it->second : std::vector<std::string>{"I", "IV", "V", "I"};
        for (size_t b = 0; b < 4; ++b) {
            std::string tok = bars[b % bars.size()];
            std::vector<std::string> halves;
            // Hyphens split a bar into equal parts: "I-IV" becomes two chords of 2 beats each. The
            // piece after the last hyphen is pushed below the loop.
            for (size_t p; (p = tok.find('-')) != std::string::npos; tok = tok.substr(p + 1))
                halves.push_back(tok.substr(0, p));
            halves.push_back(tok);
            double len = 4.0 / double(halves.size());
            for (size_t h = 0; h < halves.size(); ++h) {
                Chord c;
                if (!parseNumeral(halves[h], c.degree, c.minor)) c = Chord{};
                c.startBeat = double(b) * 4 + double(h) * len;
                c.beats = len;
                s.chords.push_back(c);
            }
        }
        return s;
    }

    // Searches backwards for the latest chord that has started. The small tolerance absorbs
    // rounding when a bar is split into parts such as thirds.
    const Chord& chordAt(const Section& s, double beat) const {
        for (auto it = s.chords.rbegin(); it != s.chords.rend(); ++it)
            if (beat + 1e-9 >= it->startBeat) return *it;
        return s.chords.front();
    }

    // Picks the closest melody note from the given pitch classes, or about a third of the time the
    // second closest for variety. From 72 with C major's classes that is 72 or 76. Equal distances
    // favour the lower pitch, and with no candidate the input comes back unchanged.
    int nearestIn(int from, const std::vector<int>& pcs, Rng& rng) const {
        std::vector<std::pair<int, int>> cand;  // distance, pitch
        for (int m : lead_)
            if (inPcs(m, pcs)) cand.push_back({std::abs(m - from), m});
        std::sort(cand.begin(), cand.end());
        if (cand.empty()) return from;
        size_t pick = cand.size() > 1 && rng.uni() < 0.35 ? 1 : 0;
        return cand[pick].second;
    }

    // Moves along the scale rather than by semitones: in C major, one step up from 76 is 77. At
    // either end of the range the note repeats.
    int step(int from, int dir) const {
        auto it = std::find(lead_.begin(), lead_.end(), from);
        if (it == lead_.end()) return from;
        long i = long(it - lead_.begin()) + dir;
        i = std::clamp(i, 0L, long(lead_.size()) - 1);
        return lead_[size_t(i)];
    }

    void melody(const Section& s, double at, bool tonicEnd, std::vector<Event>& ev) {
        // A section and its variants share rhythm and choices: the seed depends on the letter only.
        const char letter = s.name[0];
        // Two generators keep rhythm choices apart from pitch and velocity choices. Sections with
        // the same letter start from identical states, so they drift apart only where their chords
        // or endings differ.
        Rng rng(uint32_t(tr_.seed * 7919 + letter * 104729));
        Rng rhy(uint32_t(tr_.seed * 31337 + letter * 15485863));
        const auto& body = bodyRhythms();
        size_t ra = size_t(rhy.range(0, int(body.size()) - 1));
        size_t rb = size_t(rhy.range(0, int(body.size()) - 1));
        // Forces two different bar rhythms. Moving on by 3 among nine entries cannot land on the
        // same one: 7 becomes 1.
        if (rb == ra) rb = (rb + 3) % body.size();
        size_t re = size_t(rhy.range(0, int(endRhythms().size()) - 1));
        std::vector<const Rhythm*> bars = {&body[ra], &body[rb], &body[ra], &endRhythms()[re]};
        // A sections play bars one and three alike; other letters get a different rhythm in bar
        // three as contrast.
        if (letter != 'A') bars[2] = &body[(rb + 1) % body.size()];
        const Inst inst = letter == 'A' ? tr_.lead : tr_.leadB;

        // Only a starting reference, not a sounding note. Sections other than A begin looking 4
        // semitones higher.
        int prev =
            nearestIn(center_ + (letter == 'A' ? 0 : 4), chordPcs(tr_, s.chords.front()), rng);
        for (size_t b = 0; b < 4; ++b) {
            // arch contour: rise through bar 2, fall towards the cadence
            const int target = center_ + (b == 0 ? 2 : b == 1 ? 7 : b == 2 ? 4 : 0);
            const Rhythm& r = *bars[b];
            for (size_t k = 0; k < r.size(); ++k) {
                const double beat = double(b) * 4 + r[k].first * 0.5;
                const Chord& c = chordAt(s, beat);
                auto pcs = chordPcs(tr_, c);
                // Strong notes start on beat 1 or 3 of the bar or last at least two beats. They
                // take chord tones, while weaker ones may pass through other scale notes.
                const bool strong = r[k].first % 4 == 0 || r[k].second >= 4;
                const bool finalNote = b == 3 && k + 1 == r.size();
                int p;
                if (finalNote && tonicEnd) {
                    p = nearestIn(prev, {tr_.root % 12}, rng);
                } else if (strong) {
                    // Aims 2 semitones from the previous note towards the target, so the line
                    // drifts along the arch instead of jumping to it.
                    p = nearestIn(prev + (target > prev ? 2 : -2), pcs, rng);
                } else {
                    // Weak notes mostly step (62%), sometimes repeat (16%), and otherwise leap to
                    // a chord tone about 4 semitones away. A quarter of the time the direction
                    // turns against the arch.
                    double u = rng.uni();
                    int dir = target > prev ? 1 : target < prev ? -1 : (rng.uni() < 0.5 ? 1 : -1);
                    if (rng.uni() < 0.25) dir = -dir;
                    if (u < 0.62)
                        p = step(prev, dir);
                    else if (u < 0.78)
                        p = prev;
                    else
                        p = nearestIn(prev + 4 * dir, pcs, rng);
                }
                // A jump of more than 9 semitones is replaced by a chord tone near the previous
                // note, which keeps the line singable.
                if (std::abs(p - prev) > 9) p = nearestIn(prev, pcs, rng);
                prev = p;
                double on = beat + swingOffset(r[k].first);
                // Sounds for 92% of the written length, leaving a small gap so repeated notes stay
                // distinct.
                double len = r[k].second * 0.5 * 0.92;
                double vel = (strong ? 0.95 : 0.78) * (0.94 + 0.06 * rng.bi());
                ev.push_back({at + on + 0.004 * rng.bi(), len, double(p), vel, 0.08, 0.5, inst});
                if (tr_.hasDouble)
                    ev.push_back({at + on, len, double(p - 12), vel * 0.8, -0.2, 0.22, tr_.dbl});
            }
        }
    }

    // Delays off-beat eighths by half the swing value: a swing of 0.2 moves them 0.1 beat later.
    // On-beat slots stay put.
    double swingOffset(int slot) const { return (slot % 2 == 1) ? tr_.swing * 0.5 : 0.0; }

    // Every pattern counts from the start of its chord, so it restarts at each chord change and a
    // half-bar chord plays only the beginning of it.
    void accompany(const Section& s, double at, std::vector<Event>& ev) {
        Rng rng(uint32_t(tr_.seed * 1000003 + 17));
        for (const Chord& c : s.chords) {
            auto pcs = chordPcs(tr_, c);
            const int r = tr_.root + tr_.scale[size_t(c.degree)];
            const int third = r + (c.minor ? 3 : 4), fifth = r + 7;
            const double t0 = at + c.startBeat;
            if (tr_.hasPad) {
                // Drops the chord by octaves until its root is at most 5 semitones above the key
                // root. With root 60, IV stays at 65 while V moves from 67 to 55, which keeps the
                // pad in one register.
                int base = r;
                while (base > tr_.root + 5) base -= 12;
                const int v[3] = {base, base + (c.minor ? 3 : 4), base + 7};
                for (int k = 0; k < 3; ++k)
                    ev.push_back({t0, c.beats * 0.98, double(v[k]), 0.55,
                                  k == 0   ? -0.4
                                  : k == 1 ? 0.4
                                           : 0.0,
                                  0.17, tr_.pad});
            }
            if (tr_.hasArp) {
                int lo = r;
                while (lo > tr_.root + 2) lo -= 12;
                // Chord root, third, fifth and octave, low to high; the patterns below index into
                // this array.
                const int tones[4] = {lo, lo + (third - r), lo + (fifth - r), lo + 12};
                if (tr_.arpPattern == "off") {
                    // Three-note stabs on the off-beats only, hence the swing added to every one
                    // of them.
                    for (double b = 0.5; b < c.beats; b += 1.0)
                        for (int k = 0; k < 3; ++k)
                            ev.push_back({t0 + b + tr_.swing * 0.5, 0.35, double(tones[k]), 0.6,
                                          -0.35, 0.16, tr_.arp});
                } else if (tr_.arpPattern == "broken") {
                    const int seq[4] = {0, 2, 3, 2};
                    for (int q = 0; q < int(c.beats); ++q)
                        ev.push_back({t0 + q, 0.9, double(tones[seq[q % 4]]), q % 2 ? 0.55 : 0.7,
                                      -0.35, 0.2, tr_.arp});
                } else {
                    const int up[8] = {0, 1, 2, 3, 2, 1, 2, 1};
                    for (int e = 0; e < int(c.beats * 2); ++e)
                        ev.push_back({t0 + e * 0.5 + swingOffset(e), 0.45, double(tones[up[e % 8]]),
                                      e % 2 ? 0.5 : 0.65, -0.35, 0.16, tr_.arp});
                }
            }
            if (tr_.hasBass) {
                int br = r;
                while (br >= tr_.root - 12) br -= 12;  // bass sits an octave or two under the root
                const double bf = double(br + 7), bo = double(br + 12),
                             b3 = double(br + (third - r));
                // Drops notes that would start at or after the end of the chord, so the four-beat
                // patterns also fit split bars: "walk" over a 2-beat chord plays only its first
                // two notes.
                auto B = [&](double beat, double len, double pitch, double vel) {
                    if (beat < c.beats - 1e-9)
                        ev.push_back({t0 + beat, len, pitch, vel, 0.0, 0.42, tr_.bass});
                };
                const std::string& bp = tr_.bassPattern;
                if (bp == "walk") {
                    B(0, .9, br, .9);
                    B(1, .9, b3, .75);
                    B(2, .9, bf, .8);
                    B(3, .9, br + 9, .75);
                } else if (bp == "bounce") {
                    B(0, .8, br, .9);
                    B(1.5, .4, bo, .7);
                    B(2, .8, bf, .8);
                    B(3.5, .4, br, .7);
                } else if (bp == "half") {
                    B(0, 1.9, br, .9);
                    B(2, 1.9, bf, .8);
                } else if (bp == "pedal") {
                    B(0, c.beats * 0.95, br, .9);
                } else {
                    B(0, 1.4, br, .9);
                    B(2, 1.4, bf, .8);
                }
            }
            (void)pcs;
            (void)rng;
        }
        // Outside the chord loop, since the drums fill all four bars of the section at once
        // however many chords it has.
        drumsFor(at, ev);
    }

    // The generator is reseeded on each call, so every section gets the same small velocity
    // variations. A drum name that matches no branch adds no events.
    void drumsFor(double at, std::vector<Event>& ev) {
        const std::string& d = tr_.drums;
        if (d == "none") return;
        Rng rng(uint32_t(tr_.seed + 99));
        auto D = [&](double beat, Inst i, double g, double pan = 0.0) {
            ev.push_back({at + beat, 0.2, 60.0, 0.9 + 0.1 * rng.bi(), pan, g, i});
        };
        for (int bar = 0; bar < 4; ++bar) {
            const double b0 = bar * 4.0;
            const double sw = tr_.swing * 0.5;
            if (d == "shaker" || d == "light" || d == "swing" || d == "jingle") {
                // Steady eighths with the off-beats louder and moved by the swing.
                for (int e = 0; e < 8; ++e)
                    D(b0 + e * 0.5 + (e % 2 ? sw : 0), d == "jingle" ? Inst::Sleigh : Inst::Shaker,
                      e % 2 ? 0.1 : 0.07, 0.35);
            }
            if (d == "light" || d == "swing" || d == "jingle") {
                D(b0, Inst::Kick, 0.42);
                D(b0 + 2, Inst::Kick, 0.36);
                D(b0 + 1, Inst::Clap, 0.12, -0.1);
                D(b0 + 3, Inst::Clap, 0.12, -0.1);
            } else if (d == "march") {
                D(b0, Inst::Kick, 0.42);
                D(b0 + 2, Inst::Kick, 0.38);
                D(b0 + 1, Inst::Snare, 0.14, -0.1);
                D(b0 + 3, Inst::Snare, 0.14, -0.1);
                D(b0 + 3.5, Inst::Snare, 0.07, -0.1);
                for (int e = 0; e < 4; ++e) D(b0 + e + 0.5, Inst::Woodblock, 0.08, 0.3);
            } else if (d == "bouncy") {
                D(b0, Inst::Kick, 0.42);
                D(b0 + 1.5, Inst::Kick, 0.3);
                D(b0 + 2, Inst::Kick, 0.36);
                D(b0 + 1, Inst::Clap, 0.12, -0.1);
                D(b0 + 3, Inst::Clap, 0.12, -0.1);
                for (int e = 0; e < 4; ++e) D(b0 + e + 0.5, Inst::Shaker, 0.09, 0.35);
            } else if (d == "stomp") {
                D(b0, Inst::Tom, 0.42);
                D(b0 + 2, Inst::Tom, 0.38);
                D(b0 + 3, Inst::Clap, 0.13, -0.1);
                D(b0 + 1, Inst::Woodblock, 0.07, 0.3);
            } else if (d == "tick") {
                for (int e = 0; e < 4; ++e) {
                    // Bypasses D because the pitch alternates between 72 and 67 and the velocity
                    // is fixed.
                    ev.push_back(
                        {at + b0 + e, 0.1, e % 2 ? 67.0 : 72.0, 0.9, 0.3, 0.1, Inst::Woodblock});
                }
                D(b0, Inst::Kick, 0.36);
                D(b0 + 2, Inst::Kick, 0.3);
            }
            if (d == "jingle" && bar % 2 == 1) D(b0, Inst::Triangle, 0.05, 0.4);
        }
    }

    const Track& tr_;
    int center_;
    std::vector<int> lead_;  // scale notes available to the melody, ascending
};

// Freeverb-style room: 4 damped combs and 2 allpasses per channel. Run circularly over the loop
// twice so the second pass starts with the tail of the first, then keep the second pass.
void roomReverb(Stereo& a, double wet) {
    if (wet <= 0) return;
    const size_t n = a.size();
    const int combL[4] = {1116, 1188, 1277, 1356}, apL[2] = {556, 441};
    Sig* ch[2] = {&a.l, &a.r};
    // Both channels are copied first because each reverb input sums left and right, and the left
    // output is written back before the right is computed.
    Sig dry[2] = {a.l, a.r};
    for (int c = 0; c < 2; ++c) {
        std::vector<Sig> comb(4), ap(2);
        std::vector<size_t> ci(4, 0), ai(2, 0);
        std::vector<double> lp(4, 0.0);
        // The right channel's delay lines are 23 samples longer than the left's, so the two tails
        // differ and the mono input comes out wide.
        for (int k = 0; k < 4; ++k) comb[size_t(k)].assign(size_t(combL[k] + 23 * c), 0.f);
        for (int k = 0; k < 2; ++k) ap[size_t(k)].assign(size_t(apL[k] + 23 * c), 0.f);
        Sig out(n);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < n; ++i) {
                const double x = 0.5 * (dry[0][i] + dry[1][i]) * 0.3;
                double y = 0;
                for (size_t k = 0; k < 4; ++k) {
                    // A reference into the delay line: the old sample must be read before the new
                    // one overwrites it below.
                    float& z = comb[k][ci[k]];
                    lp[k] = z * 0.7 + lp[k] * 0.3;  // damping
                    y += z;
                    // The damping filter passes steady signals at gain 0.7 / (1 - 0.3) = 1, so the
                    // loop gain peaks at 0.8 and the tail dies away. Raising 0.8 to 1 or more
                    // would let it build up.
                    z = float(x + lp[k] * 0.8);
                    ci[k] = (ci[k] + 1) % comb[k].size();
                }
                for (size_t k = 0; k < 2; ++k) {
                    float& z = ap[k][ai[k]];
                    double o = -y + z;
                    z = float(y + z * 0.5);
                    y = o;
                    ai[k] = (ai[k] + 1) % ap[k].size();
                }
                if (pass == 1) out[i] = float(y);
            }
        }
        for (size_t i = 0; i < n; ++i) (*ch[c])[i] = float(dry[c][i] + wet * out[i]);
    }
}

// Ping-pong echo, circular like the reverb.
void echo(Stereo& a, double delaySec, double fb, double wet) {
    const size_t d = samples(delaySec), n = a.size();
    // A delay that rounds to zero samples, or is at least as long as the loop, leaves the mix
    // without echo.
    if (d == 0 || d >= n) return;
    Sig dl(d, 0.f), dr(d, 0.f);
    size_t idx = 0;
    Sig ol(n), orr(n);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            float yl = dl[idx], yr = dr[idx];
            // Each side feeds back from the other, which makes repeats alternate. With fb 0.35 and
            // wet 0.3, a left note returns on the left at 0.15 of its level, then on the right at
            // about 0.05.
            dl[idx] = float(a.l[i] * 0.5 + yr * fb);
            dr[idx] = float(a.r[i] * 0.5 + yl * fb);
            idx = (idx + 1) % d;
            if (pass == 1) {
                ol[i] = yl;
                orr[i] = yr;
            }
        }
    }
    // Added only after both passes, because the delay lines have to be fed the dry signal each
    // time.
    for (size_t i = 0; i < n; ++i) {
        a.l[i] += float(wet * ol[i]);
        a.r[i] += float(wet * orr[i]);
    }
}

// Gentle limiter: unity below the knee, smooth saturation to `ceiling` above it.
void softLimit(Sig& s, double ceiling) {
    // Samples up to three quarters of the ceiling pass unchanged. With a ceiling of 1, an input of
    // 1 becomes 0.75 + 0.25 * tanh(1), about 0.94; louder input approaches the ceiling without
    // passing it.
    const double knee = ceiling * 0.75;
    for (auto& v : s) {
        double x = v, ax = std::fabs(x);
        if (ax > knee) {
            double over = (ax - knee) / (ceiling - knee);
            ax = knee + (ceiling - knee) * std::tanh(over);
            v = float(x < 0 ? -ax : ax);
        }
    }
}

}  // namespace

// On a parse error only the error text is set and no audio is produced, so callers must check it
// first.
MusicResult renderTrack(const std::string& text, double targetLufs) {
    MusicResult res;
    Track tr;
    res.error = parse(text, tr);
    if (!res.error.empty()) return res;
    Composer comp(tr);
    double beats = 0;
    std::vector<Event> ev = comp.compose(beats);
    // Seconds per beat. At tempo 110 the default 64 beats last about 34.9 seconds.
    const double spb = 60.0 / tr.tempo;
    res.seconds = beats * spb;
    Stereo mix(samples(res.seconds));
    // One generator is shared by all notes in event order, so an added event can alter the notes
    // rendered after it.
    Rng rng(uint32_t(tr.seed));
    for (const Event& e : ev) {
        Sig note = renderNote(e.inst, e.midi, e.len * spb, e.vel, rng);
        // Maps pan -1..1 to an angle from 0 to a quarter circle: centre gives cos = sin = 0.707 on
        // both sides, and hard left gives 1 and 0.
        const double p = (std::clamp(e.pan, -1.0, 1.0) + 1) * 0.25 * kPi;  // equal-power pan
        const long at = long(std::lround(e.beat * spb * kRate));
        mixInto(mix.l, note, at, e.gain * std::cos(p), true);
        mixInto(mix.r, note, at, e.gain * std::sin(p), true);
    }
    // Echo runs before the reverb so that its repeats get the room sound too.
    if (tr.echoBeats > 0) echo(mix, tr.echoBeats * spb, 0.35, 0.3);
    roomReverb(mix, tr.reverb);
    // Limiting peaks lowers the loudness again, so gain and limiter are repeated to close in on
    // the target. The limiter comes last in each round, which keeps the final peaks below -1.5 dB.
    for (int iter = 0; iter < 3; ++iter) {
        double l = integratedLufs({&mix.l, &mix.r});
        double g = dbToGain(targetLufs - l);
        gain(mix.l, g);
        gain(mix.r, g);
        softLimit(mix.l, dbToGain(-1.5));
        softLimit(mix.r, dbToGain(-1.5));
    }
    // Measured afresh because a heavily limited mix can still end up short of the target; callers
    // get the real value.
    res.lufs = integratedLufs({&mix.l, &mix.r});
    res.audio = std::move(mix);
    return res;
}

}  // namespace syn
