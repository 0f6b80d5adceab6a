#pragma once
// JSON from outside (request bodies, stored records) is only ever parsed through parseJson: it
// refuses text nested deeper than kMaxJsonDepth before building anything, so no later walk over the
// value (dump, comparison, destruction) can run out of stack, however hostile the text.
#include <string_view>

#include <nlohmann/json.hpp>

namespace pps {

inline constexpr int kMaxJsonDepth = 64;

// The value, or a discarded value (is_discarded()) when the text is not JSON or nests deeper than
// maxDepth arrays and objects.
nlohmann::ordered_json parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// The text as shown to a person: indented JSON when it parses, else the text as it is.
std::string prettyJson(std::string_view text);

}  // namespace pps
