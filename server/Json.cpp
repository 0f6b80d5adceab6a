/*
 * Parses text in two passes: a SAX run that keeps nothing but a nesting counter, then the ordinary
 * parse, reached when the first pass accepted the text. Good text is therefore scanned twice, in
 * exchange for refusing deep nesting cheaply. prettyJson goes through the same gate and falls back
 * to its input.
 */
#include "server/Json.h"

namespace pps {

namespace {

using json = nlohmann::ordered_json;

// Counts nesting and stops the parse (returns false) the moment it passes the limit.
class DepthCheck : public nlohmann::json_sax<json> {
public:
    explicit DepthCheck(int limit) : limit_(limit) {}
    bool tooDeep() const { return tooDeep_; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool enter() {
        // The limit itself is allowed: with a limit of 2, "[[1]]" passes, while the third bracket
        // of "[[[1]]]" makes depth_ 3 and ends the parse.
        if (++depth_ <= limit_) return true;
        tooDeep_ = true;
        return false;
    }
    // Stepping back down means siblings do not add up: "[[],[]]" reaches depth 2, not 3.
    bool leave() {
        --depth_;
        return true;
    }
    int limit_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

json parseJson(std::string_view text, int maxDepth) {
    DepthCheck check(maxDepth);
    if (!json::sax_parse(text, &check, nlohmann::detail::input_format_t::json, true, false))
        return json(json::value_t::discarded);
    return json::parse(text, nullptr, false);
}

std::string prettyJson(std::string_view text) {
    json j = parseJson(text);
    return j.is_discarded() ? std::string(text) : j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace pps
