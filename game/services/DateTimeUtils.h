#pragma once
// Conversions between seconds, texts and dates. A date is a std::tm in local time (tm_year from
// 1900, tm_mon 0..11). Formats use the tokens yyyy, MM, dd, HH, mm, ss; every other character
// stands for itself. Bad input is logged and answered with the safe value each operation names.
#include <ctime>
#include <string>
#include <vector>

class DateTimeUtils {
public:
    static constexpr int PER_SEC_ONE_MIN = 60;
    static constexpr int PER_SEC_ONE_HOUR = 3600;
    static constexpr char SPLIT_TEXT_TIME = ':';

    // 307 -> "05:07"; 3661 -> "01:01:01".
    static std::string ConvertTimeSecondsToText(int timeSeconds);
    // "1:02:03" -> 3723, "12:34" -> 754; -1 for an empty text, one without ':' or a part that is
    // not a whole number (logged).
    static int ConvertTextToTimeSeconds(const std::string& timeText);
    // "" (logged) for a date that is not a real calendar date.
    static std::string ConvertDateTimeToText(const std::tm& dateTime, const std::string& format);
    // Parsed exactly; on failure the log line "[Exception] ConvertTextToDateTime :" and the
    // current UTC time.
    static std::tm ConvertTextToDateTime(const std::string& txtDateTime, const std::string& format);
    static std::tm SetYMDDateTime(const std::tm& standardTime, int year, int month, int day);
    static std::tm SetHWSDateTime(const std::tm& standardTime, int hour, int min, int sec);

    // Exact parse; false when the text does not match or names no real date and time.
    static bool ParseExact(const std::string& text, const std::string& format, std::tm& out);
    static std::tm Now();                         // local
    static std::tm UtcNow();                      // UTC, as a broken-down time
    static int DaysInMonth(int year, int month);  // month 1..12
};
