#pragma once
#include <string>
#include <vector>

class StringUtils {
public:
    // Joined with "\n" between them; an empty list gives "" and the log line
    // "[Exception] params null or empty".
    static std::string CombinStringWithNewline(const std::vector<std::string>& arrayStr);
};
