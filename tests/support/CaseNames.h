#pragma once
// Names for the cases of a parameterised suite, from a text field of the case: its letters and
// digits ("music half" -> "musichalf"), which is what a test name may hold. Pass one as the name
// generator of INSTANTIATE_TEST_SUITE_P; give the case type a PrintTo as well, so gtest's own
// lines ("where GetParam() = ...") say the same instead of printing the case's bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string caseName(std::string_view text) {
    std::string name;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name.empty() ? "unnamed" : name;
}

// NameFrom<&Case::field>: the generator that names each case by that field.
template <auto Field>
struct NameFrom {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseName(info.param.*Field);
    }
};

}  // namespace testsupport
