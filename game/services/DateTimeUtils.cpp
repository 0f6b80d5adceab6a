/*
 * Turns seconds and broken-down dates into text and back, working on the std::tm fields directly
 * and without mktime. Formatting and exact parsing walk the format string against one token table
 * and share one validity check, so they agree on what a token and a date are. The two setters that
 * replace a date or a time go through text as well, which puts the replaced fields under the same
 * check. The conversions that return a date answer a failure with a logged warning and the current
 * UTC time.
 */
#include "game/services/DateTimeUtils.h"

#include <cstdint>
#include <cstdio>
#include <typeinfo>

#include "engine/core/Log.h"

namespace {

struct Token {
    const char* text;
    int digits;
};
// No token is the beginning of another, so the order of the table does not matter; only case tells
// MM (month) from mm (minute).
const Token kTokens[] = {{"yyyy", 4}, {"MM", 2}, {"dd", 2}, {"HH", 2}, {"mm", 2}, {"ss", 2}};

// Range test for the fields a format can carry; weekday, day of the year and the daylight flag are
// not looked at. The month is tested before DaysInMonth is asked. Seconds stop at 59, so the leap
// second 60 that std::tm allows is refused, and years 1 to 9999 fit the four digits of yyyy.
bool validDate(const std::tm& t) {
    int year = t.tm_year + 1900, month = t.tm_mon + 1;
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && t.tm_mday >= 1 &&
           t.tm_mday <= DateTimeUtils::DaysInMonth(year, month) && t.tm_hour >= 0 && t.tm_hour <= 23 && t.tm_min >= 0 &&
           t.tm_min <= 59 && t.tm_sec >= 0 && t.tm_sec <= 59;
}

// Two is a minimum width: 7 gives "07", while 100 stays "100".
std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%02d", v);
    return buf;
}

}  // namespace

int DateTimeUtils::DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Gregorian rule: 2024 and 2000 are leap years; 1900 is not, because it divides by 100 but not
    // by 400.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::tm DateTimeUtils::Now() {
    std::time_t t = std::time(nullptr);
    std::tm out{};
    // The _r form fills the caller's buffer instead of the static one that localtime shares
    // between calls.
    localtime_r(&t, &out);
    return out;
}

std::tm DateTimeUtils::UtcNow() {
    std::time_t t = std::time(nullptr);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

std::string DateTimeUtils::ConvertTimeSecondsToText(int timeSeconds) {
    if (timeSeconds < PER_SEC_ONE_HOUR)
        return twoDigits(timeSeconds / PER_SEC_ONE_MIN) + SPLIT_TEXT_TIME + twoDigits(timeSeconds % PER_SEC_ONE_MIN);
    // From one hour on there is a third field. % and / run left to right, so 7325 gives 2, then
    // 125 / 60 = 2, then 5: "02:02:05".
    return twoDigits(timeSeconds / PER_SEC_ONE_HOUR) + SPLIT_TEXT_TIME +
           twoDigits(timeSeconds % PER_SEC_ONE_HOUR / PER_SEC_ONE_MIN) + SPLIT_TEXT_TIME +
           twoDigits(timeSeconds % PER_SEC_ONE_MIN);
}

int DateTimeUtils::ConvertTextToTimeSeconds(const std::string& timeText) {
    if (timeText.empty() || timeText.find(SPLIT_TEXT_TIME) == std::string::npos) return -1;
    std::vector<int64_t> parts;
    size_t at = 0;
    while (true) {
        size_t end = timeText.find(SPLIT_TEXT_TIME, at);
        std::string part = timeText.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A whole number, as a user would write it: optional sign, digits, surrounding blanks.
        size_t b = part.find_first_not_of(" \t"), e = part.find_last_not_of(" \t");
        std::string core = b == std::string::npos ? "" : part.substr(b, e - b + 1);
        size_t digitsFrom = !core.empty() && (core[0] == '-' || core[0] == '+') ? 1 : 0;
        // At most nine digits keep std::stoll from throwing and the 64-bit sum below from
        // overflowing. A lone sign or an empty part, as in "1:", fails the size test.
        bool ok = core.size() > digitsFrom && core.size() - digitsFrom <= 9 &&
                  core.find_first_not_of("0123456789", digitsFrom) == std::string::npos;
        if (!ok) {
            eng::Log::warning("[Exception] ConvertTextToTimeSeconds : \"" + part + "\" of \"" + timeText +
                              "\" is not a whole number");
            return -1;
        }
        parts.push_back(std::stoll(core));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // Each part carries its own sign: "-1:30" is -60 + 30 = -30. The sum is 64-bit, so
    // "999999999:00:00" reaches the range test instead of wrapping.
    int64_t seconds = parts.size() == 3 ? parts[0] * PER_SEC_ONE_HOUR + parts[1] * PER_SEC_ONE_MIN + parts[2]
                                        : parts[0] * PER_SEC_ONE_MIN + parts[1];
    if (seconds > INT32_MAX || seconds < INT32_MIN) {
        eng::Log::warning("[Exception] ConvertTextToTimeSeconds : \"" + timeText + "\" is out of range");
        return -1;
    }
    return static_cast<int>(seconds);
}

std::string DateTimeUtils::ConvertDateTimeToText(const std::tm& t, const std::string& format) {
    if (!validDate(t)) {
        eng::Log::warning("[Exception] ConvertDateTimeToText :not a valid date");
        return "";
    }
    std::string out;
    for (size_t i = 0; i < format.size();) {
        bool matched = false;
        for (const Token& tok : kTokens) {
            // compare shortens its range at the end of the format, so a cut-off token such as a
            // final "yyy" does not match and is copied as plain characters.
            if (format.compare(i, std::char_traits<char>::length(tok.text), tok.text) != 0) continue;
            int v = 0;
            std::string k = tok.text;
            if (k == "yyyy")
                v = t.tm_year + 1900;
            else if (k == "MM")
                v = t.tm_mon + 1;
            else if (k == "dd")
                v = t.tm_mday;
            else if (k == "HH")
                v = t.tm_hour;
            else if (k == "mm")
                v = t.tm_min;
            else
                v = t.tm_sec;
            char buf[16];
            std::snprintf(buf, sizeof(buf), "%0*d", tok.digits, v);
            out += buf;
            i += k.size();
            matched = true;
            break;
        }
        if (!matched) out += format[i++];
    }
    return out;
}

// Walks format and text side by side with i and p: a token takes exactly its number of digits, and
// another character must match itself. out is written only on success.
bool DateTimeUtils::ParseExact(const std::string& text, const std::string& format, std::tm& out) {
    std::tm t{};
    // Fields the format leaves out keep these defaults, 1 January of year 1 at 00:00:00, which
    // pass the validity check; a zero tm_mday would not.
    t.tm_mday = 1;
    t.tm_year = 1 - 1900;
    size_t p = 0;
    for (size_t i = 0; i < format.size();) {
        bool matched = false;
        for (const Token& tok : kTokens) {
            std::string k = tok.text;
            if (format.compare(i, k.size(), k) != 0) continue;
            if (p + size_t(tok.digits) > text.size()) return false;
            int v = 0;
            for (int d = 0; d < tok.digits; ++d) {
                char c = text[p + size_t(d)];
                if (c < '0' || c > '9') return false;
                v = v * 10 + (c - '0');
            }
            p += size_t(tok.digits);
            if (k == "yyyy")
                t.tm_year = v - 1900;
            else if (k == "MM")
                t.tm_mon = v - 1;
            else if (k == "dd")
                t.tm_mday = v;
            else if (k == "HH")
                t.tm_hour = v;
            else if (k == "mm")
                t.tm_min = v;
            else
                t.tm_sec = v;
            i += k.size();
            matched = true;
            break;
        }
        if (matched) continue;
        if (p >= text.size() || text[p] != format[i]) return false;
        ++p;
        ++i;
    }
    // Leftover text is a mismatch, and digits that fit may still name no real date: "20230229"
    // with yyyyMMdd is refused here.
    if (p != text.size() || !validDate(t)) return false;
    // A negative flag lets mktime work out daylight saving itself. tm_wday and tm_yday stay 0,
    // because nothing here computes them.
    t.tm_isdst = -1;
    out = t;
    return true;
}

std::tm DateTimeUtils::ConvertTextToDateTime(const std::string& txtDateTime, const std::string& format) {
    std::tm t{};
    if (ParseExact(txtDateTime, format, t)) return t;
    eng::Log::warning("[Exception] ConvertTextToDateTime :\"" + txtDateTime + "\" does not match \"" + format + "\"");
    return UtcNow();
}

std::tm DateTimeUtils::SetYMDDateTime(const std::tm& standardTime, int year, int month, int day) {
    if (year > 9999) year = 9999;
    if (year <= 1000) year = 1000;
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    // The day is clamped last because its limit depends on the clamped year and month: 2023, 2, 31
    // becomes "20230228". The year is at least 1000 by now, so the text has the eight digits the
    // parse needs.
    int last = DaysInMonth(year, month);
    if (day < 1) day = 1;
    if (day > last) day = last;
    std::tm t{};
    std::string text = std::to_string(year) + twoDigits(month) + twoDigits(day);
    if (!ParseExact(text, "yyyyMMdd", t)) {
        eng::Log::warning("SetYMDDateTime: \"" + text + "\" is not a date");
        return UtcNow();
    }
    // The time of day is copied as it is; the validity check above ran with midnight.
    t.tm_hour = standardTime.tm_hour;
    t.tm_min = standardTime.tm_min;
    t.tm_sec = standardTime.tm_sec;
    return t;
}

std::tm DateTimeUtils::SetHWSDateTime(const std::tm& standardTime, int hour, int min, int sec) {
    std::string date = ConvertDateTimeToText(standardTime, "yyyyMMdd");
    if (date.empty()) {
        eng::Log::warning("[Exception] SetHWSDateTime :the standard time is not a valid date");
        return UtcNow();
    }
    // Padding only 0 to 9 lets bad values fail in the parse: 7 gives "07", -1 brings in a
    // non-digit, 100 makes the text too long, and an hour of 24 fails the range check.
    auto part = [](int v) { return v >= 0 && v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
    return ConvertTextToDateTime(date + part(hour) + part(min) + part(sec), "yyyyMMddHHmmss");
}
