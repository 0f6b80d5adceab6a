#pragma once
// The game's own journal of what it sent or queued to leave this device, for the parents' page:
// the last kKept records of this run, newest last. Written by the senders themselves (event log,
// analytics, push registration) at the moment they hand a record on, and brought up to date when
// a queued record's fate is known, so the page shows what actually went out, not what might.
// Kept in memory only. Main thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game::parents {

struct OutgoingRecord {
    enum class Kind { EventLog, Analytics, Push };
    enum class State {
        Queued,   // handed to the sender's queue (analytics: the kit sends it in order)
        Sent,     // the receiver answered that it has it
        Kept,     // not delivered; kept on this device and sent again later
        NotSent,  // not delivered and not kept
    };
    Kind kind = Kind::EventLog;
    State state = State::Queued;
    std::string name;      // the event's name ("start_app", "game_play", "registration")
    std::string where;     // the address it went to
    std::string time;      // local time "HH:MM:SS"
    std::uint64_t id = 0;  // the journal's number for it, never reused
};

class OutgoingRecords {
public:
    static constexpr std::size_t kKept = 30;
    // Returns the record's id.
    static std::uint64_t add(OutgoingRecord::Kind kind, OutgoingRecord::State state, const std::string& name,
                             const std::string& where);
    // What became of a record; nothing when it has left the journal meanwhile.
    static void setState(std::uint64_t id, OutgoingRecord::State state);
    // The newest `count` records, newest first.
    static std::vector<OutgoingRecord> latest(std::size_t count);
    static void clear();
};

}  // namespace game::parents
