/*
 * Converts single fields between JSON and C++, choosing the conversion from the field's type at
 * compile time. In read mode field() looks up the key and passes its value to readValue; otherwise
 * it stores what writeValue returns in out_. Object and component references are not resolved
 * while reading: readValue nulls them and queues a closure in fixups_ that looks the target up
 * later through a RefResolver. Those closures hold raw addresses of the fields, so whatever is
 * being read must stay alive and in place until they have run.
 */
#pragma once
// Template bodies of Fields; included by Fields.h only.
#include <cmath>
#include <limits>

namespace eng {

namespace fields_detail {
// The type test comes in as a plain function pointer, so the search itself needs no template: each
// caller supplies a dynamic_cast to its own component type.
Component* findComponentOn(SceneObject* obj, bool (*match)(Component*));
std::string objectRefName(const SceneObject* obj);
std::string componentRefName(const Component* c);
SceneObject* componentObject(Component* c);
// A reference at `where` that names no object (`found` null) or an object without the component.
void warnUnresolved(const std::string& where, const std::string& ref, SceneObject* found);
}  // namespace fields_detail

// Whether the JSON number `j` can be held by T as it is: a value out of range is refused, never
// converted (which wraps or is undefined).
template <class T>
bool numberFits(const Json& j) {
    // Infinity and NaN are refused along with magnitudes above T's maximum, so 1e39 is no valid
    // float.
    if constexpr (std::is_floating_point_v<T>) {
        double d = j.get<double>();
        return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
    } else {
        using L = std::numeric_limits<T>;
        // Must come before the signed test, because is_number_integer is also true for unsigned
        // numbers. Comparing as unsigned long long keeps values above the signed range intact: 300
        // for an 8-bit unsigned T fails as 300 > 255.
        if (j.is_number_unsigned()) return j.get<unsigned long long>() <= static_cast<unsigned long long>(L::max());
        if (j.is_number_integer()) {
            long long n = j.get<long long>();
            // The upper bound is compared unsigned, and only for positive n: the maximum of a
            // 64-bit unsigned T does not fit long long, and a negative n cast to unsigned would
            // look huge. For an unsigned T the lower bound is 0, so -1 fails here.
            return n >= static_cast<long long>(L::min()) &&
                   (n <= 0 || static_cast<unsigned long long>(n) <= static_cast<unsigned long long>(L::max()));
        }
        double d = j.get<double>();
        // The exclusive bound 2^digits is exact as a double, while the maximum of a 64-bit type is
        // not and would round up to a value that no longer fits. For a 32-bit int, hi is
        // 2147483648.0: 2147483647.5 passes and truncates to the maximum, 2147483648.0 is refused.
        double hi = std::ldexp(1.0, L::digits);
        return std::isfinite(d) && d >= (L::is_signed ? -hi : 0.0) && d < hi;
    }
}

// Returns whether the JSON was accepted; a refusal is reported with `where` as the place. In the
// branches for single values a refusal leaves `value` as it was, so a default set beforehand
// survives bad input. A true result for a reference means only that its lookup was queued or that
// it was empty.
template <class T>
bool Fields::readValue(const Json& j, T& value, const std::string& where) {
    // bool has to be tested before the arithmetic branch, since it is an arithmetic type too and
    // would be caught there.
    if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean()) {
            value = j.get<bool>();
            return true;
        }
        if (j.is_number()) {
            // Any number other than zero is true, 0.5 included, because the comparison is made on
            // the double before anything is truncated.
            value = j.get<double>() != 0;
            return true;
        }
        warnType(where, "boolean");
        return false;
    } else if constexpr (std::is_enum_v<T>) {
        // Enums travel as int, matching writeValue, so the range check is made against int
        // whatever the enum's underlying type.
        if (j.is_number() && numberFits<int>(j)) {
            value = static_cast<T>(j.get<int>());
            return true;
        }
        warnType(where, "number");
        return false;
    } else if constexpr (std::is_arithmetic_v<T>) {
        // numberFits has to pass before get<T>() converts. A fraction in range is truncated for an
        // integer T: 2.7 becomes 2.
        if (j.is_boolean() || (j.is_number() && numberFits<T>(j))) {
            value = j.get<T>();
            return true;
        }
        warnType(where, "number");
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) {
            value = j.get<std::string>();
            return true;
        }
        // Null counts as an empty string and as success, unlike in the number branches, where it
        // is refused.
        if (j.is_null()) {
            value.clear();
            return true;
        }
        warnType(where, "string");
        return false;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        // Elements after the second are ignored, so a three-element position can be read into a
        // Vec2.
        if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) {
            value = {j[0].get<float>(), j[1].get<float>()};
            return true;
        }
        warnType(where, "[x, y]");
        return false;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) {
            // z is optional: [4, 5] gives (4, 5, 0), and a third element that is not a number also
            // gives 0.
            value = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 && j[2].is_number() ? j[2].get<float>() : 0.0f};
            return true;
        }
        warnType(where, "[x, y, z]");
        return false;
    } else if constexpr (std::is_same_v<T, Rect>) {
        if (j.is_array() && j.size() == 4 &&
            std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
            value = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
            return true;
        }
        warnType(where, "[x, y, w, h]");
        return false;
    } else if constexpr (std::is_same_v<T, Color>) {
        // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
        if (j.is_array() && j.size() >= 3 &&
            std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
            // Alpha defaults to opaque when only three numbers are given.
            value = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
            return true;
        }
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
                // Reads the two hex digits at i and scales them to 0..1. For "#ff8000" the offsets
                // 1, 3 and 5 give 255, 128 and 0, so about (1, 0.502, 0), with alpha 1 because the
                // length is 7.
                auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
                // stoi throws on a pair such as "zz". The assignment happens only after every pair
                // is parsed, so `value` is still unchanged when control falls through to the
                // warning.
                try {
                    value = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                    return true;
                } catch (...) {}
            }
        }
        warnType(where, "colour");
        return false;
    } else if constexpr (IsVector<T>::value) {
        // Checked before the list is cleared, so input of the wrong kind keeps the old elements.
        if (!j.is_array()) {
            warnType(where, "list");
            return false;
        }
        using E = typename T::value_type;
        // Clearing first makes resize build fresh elements; otherwise old contents would show
        // through wherever an element is refused. The full size is set before any element is read,
        // so nested fields do not move after their fixups have taken their addresses.
        value.clear();
        value.resize(j.size());
        if constexpr (std::is_pointer_v<E>) {
            for (size_t i = 0; i < j.size(); ++i) {
                std::string ref = refString(j[i]);
                value[i] = nullptr;
                // An empty reference stays null without a warning and queues nothing.
                if (ref.empty()) continue;
                // The closure keeps the list's address and an index rather than the element's
                // address, so a later reallocation of the list does no harm.
                T* vec = &value;
                std::string at = where + "[" + std::to_string(i) + "]";
                fixups_.push_back([vec, i, ref, at](RefResolver& r) {
                    SceneObject* o = r.resolveObject(ref);
                    // The list may have become shorter between reading and resolving; such an
                    // entry is dropped without a warning.
                    if (i >= vec->size()) return;
                    if (!o) fields_detail::warnUnresolved(at, ref, nullptr);
                    if constexpr (std::is_same_v<E, SceneObject*>) {
                        (*vec)[i] = o;
                    } else {
                        using C = std::remove_pointer_t<E>;
                        // The unary plus turns the captureless lambda into the function pointer
                        // that findComponentOn takes. The result is a Component*, so it is cast to
                        // C again before it is stored.
                        Component* c = o ? fields_detail::findComponentOn(
                                               o, +[](Component* x) { return dynamic_cast<C*>(x) != nullptr; })
                                         : nullptr;
                        if (o && !c) fields_detail::warnUnresolved(at, ref, o);
                        (*vec)[i] = c ? dynamic_cast<C*>(c) : nullptr;
                    }
                });
            }
            return true;
        } else {
            bool ok = true;
            for (size_t i = 0; i < j.size(); ++i) {
                if constexpr (std::is_same_v<E, bool>) {
                    // vector<bool> hands out proxies that cannot bind to bool&, so the element is
                    // read into a local first. A refused element becomes false.
                    bool b = false;
                    // readValue stands left of && so that it runs even after an earlier failure:
                    // one bad element is reported and the rest are still read.
                    ok = readValue(j[i], b, where + "[" + std::to_string(i) + "]") && ok;
                    value[i] = b;
                } else {
                    ok = readValue(j[i], value[i], where + "[" + std::to_string(i) + "]") && ok;
                }
            }
            return ok;
        }
    } else if constexpr (std::is_pointer_v<T>) {
        std::string ref = refString(j);
        // Nulled at once, so an old target does not linger when the reference is empty or cannot
        // be resolved.
        value = nullptr;
        if (ref.empty()) return true;
        // The field's own address is captured, so it must still be valid when the fixup runs.
        T* slot = &value;
        fixups_.push_back([slot, ref, where](RefResolver& r) {
            SceneObject* o = r.resolveObject(ref);
            if (!o) fields_detail::warnUnresolved(where, ref, nullptr);
            if constexpr (std::is_same_v<T, SceneObject*>) {
                *slot = o;
            } else {
                using C = std::remove_pointer_t<T>;
                Component* c = o ? fields_detail::findComponentOn(
                                       o, +[](Component* x) { return dynamic_cast<C*>(x) != nullptr; })
                                 : nullptr;
                // A missing object was already reported above; this covers an object that exists
                // but lacks the component. Either way the field ends up null.
                if (o && !c) fields_detail::warnUnresolved(where, ref, o);
                *slot = c ? dynamic_cast<C*>(c) : nullptr;
            }
        });
        return true;
    } else if constexpr (IsWeak<T>::value) {
        // Read as the pointer it wraps, then held by id.
        using P = typename IsWeak<T>::target*;
        std::string ref = refString(j);
        // Reset first, like a plain pointer; the fixup later assigns a new wrapper built from the
        // resolved pointer.
        value = T();
        if (ref.empty()) return true;
        T* slot = &value;
        fixups_.push_back([slot, ref, where](RefResolver& r) {
            SceneObject* o = r.resolveObject(ref);
            if (!o) fields_detail::warnUnresolved(where, ref, nullptr);
            using C = std::remove_pointer_t<P>;
            if constexpr (std::is_same_v<C, SceneObject>) {
                *slot = T(o);
            } else {
                Component* c = o ? fields_detail::findComponentOn(
                                       o, +[](Component* x) { return dynamic_cast<C*>(x) != nullptr; })
                                 : nullptr;
                if (o && !c) fields_detail::warnUnresolved(where, ref, o);
                *slot = T(c ? dynamic_cast<C*>(c) : nullptr);
            }
        });
        return true;
    } else if constexpr (IsShared<T>::value) {
        if (j.is_null()) {
            value.reset();
            return true;
        }
        if (!j.is_string()) {
            warnType(where, "resource path");
            return false;
        }
        // Resources are requested during reading rather than through a fixup, because a path does
        // not depend on other objects having been built.
        value = ResourceFieldLoader::load<typename T::element_type>(j.get<std::string>());
        return true;
    } else {
        // The condition depends on T, so it fails only when an unsupported type is actually used,
        // not when the template is parsed.
        static_assert(sizeof(T) == 0, "unsupported field type");
        return false;
    }
}

// Counterpart of readValue with the same order of type tests; each shape written here is one that
// readValue's matching branch accepts. A colour is written as four numbers, even if it was read
// from a hex string.
template <class T>
Json Fields::writeValue(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int>(value);
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return Json::array({value.x, value.y});
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return Json::array({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<T, Rect>) {
        return Json::array({value.x, value.y, value.w, value.h});
    } else if constexpr (std::is_same_v<T, Color>) {
        return Json::array({value.r, value.g, value.b, value.a});
    } else if constexpr (IsVector<T>::value) {
        Json arr = Json::array();
        for (const auto& e : value) {
            using E = typename T::value_type;
            if constexpr (std::is_same_v<E, bool>)
                arr.push_back(static_cast<bool>(e));
            else
                arr.push_back(writeValue<E>(e));
        }
        return arr;
    } else if constexpr (std::is_same_v<T, SceneObject*>) {
        // Tested before the general pointer branch, which treats its value as a component.
        return value ? Json(fields_detail::objectRefName(value)) : Json(nullptr);
    } else if constexpr (std::is_pointer_v<T>) {
        return value ? Json(fields_detail::componentRefName(value)) : Json(nullptr);
    } else if constexpr (IsWeak<T>::value) {
        // Calls itself with the wrapped pointer, so weak and plain references are written alike.
        return writeValue(value.get());
    } else if constexpr (IsShared<T>::value) {
        return value ? Json(value->resourcePath()) : Json(nullptr);
    } else {
        static_assert(sizeof(T) == 0, "unsupported field type");
        return nullptr;
    }
}

// Only adds a warning for a missing key, a null or an empty reference; reading then goes on
// through field() as for an optional one. A name that is present but cannot be resolved is
// reported later, by the fixup.
template <class T>
Fields& Fields::required(const char* name, T& value) {
    if (mode_ == Mode::Read && in_ && in_->is_object()) {
        auto it = in_->find(name);
        // The end test must come first, since the other two dereference the iterator.
        if (it == in_->end() || it->is_null() || refString(*it).empty())
            warnOnce(context_ + "." + name + ": required reference is missing");
    }
    return field(name, value);
}

// A key absent from the input leaves `value` untouched, so the owner's defaults stand. readValue's
// result is not passed on: a refused value shows only as a warning, and chained calls continue.
template <class T>
Fields& Fields::field(const char* name, T& value) {
    if (mode_ == Mode::Read) {
        // Recorded before the lookup, so the name is listed even when the input lacks the key.
        named_.emplace_back(name);
        if (in_ && in_->is_object()) {
            auto it = in_->find(name);
            if (it != in_->end()) readValue(*it, value, context_ + "." + name);
        }
    } else {
        out_[name] = writeValue(value);
    }
    return *this;
}

}  // namespace eng
