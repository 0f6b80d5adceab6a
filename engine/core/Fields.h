#pragma once
// Component field registry. A component lists its data fields once, in reflect():
//
//   void Mover::reflect(eng::Fields& f) { Base::reflect(f); f.field("speed", speed).field("target", target); }
//
// The same list reads a scene or template file (JSON) into the component and writes the component
// out (automation tree, debugging). Supported field types: bool, int, float, double, enums,
// std::string, Vec2, Vec3, Color, Rect, std::vector of these, SceneObject* and pointers to any
// component type (references to objects in the same file: "@id" or {"ref": "id"}; a path of names
// such as "@Canvas/Panel" also works), Weak<T> of those (the same references, held safely), std::shared_ptr of any
// resource kind (a resource path string), and std::vector of references and resources.
//
// Bad data never throws: a field of the wrong JSON type is logged and left unchanged.
//
// Wiring is loud: a key of the entry that no field() names, a reference that names no object (or
// an object without the component asked for), a required() reference that is missing and a value
// of the wrong type each log one warning naming the file, the object path and the key. The same
// warning is logged once per engine.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace eng {

class SceneObject;
class Component;
template <class T>
class Weak;
using Json = nlohmann::json;

// Resolves "@id" references inside one file while it is being read.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual SceneObject* resolveObject(const std::string& ref) = 0;
};

// Loads a resource by path for a resource field; set by the resource layer.
class ResourceFieldLoader {
public:
    template <class T>
    static std::shared_ptr<T> load(const std::string& path);
};

class Fields {
public:
    enum class Mode { Read, Write };

    // Read mode: takes values from `data`; references are resolved by `resolve` after all objects of
    // the file exist (the caller runs runFixups()).
    Fields(const Json& data, std::string context);
    // Write mode: collects values into out().
    Fields();

    Mode mode() const { return mode_; }
    const Json& out() const { return out_; }
    void runFixups(RefResolver& resolver);

    template <class T>
    Fields& field(const char* name, T& value);
    // A reference the component cannot work without: missing, null or unresolved warns.
    template <class T>
    Fields& required(const char* name, T& value);
    // Read mode: warns about every key of the entry that no field() or required() named, besides
    // `type`. Call after reflect().
    void warnUnknownKeys();

    // Logs `text` as a warning unless the same text was logged since the last reset.
    static void warnOnce(const std::string& text);
    static void resetWarnings();  // the engine calls it when it is created

    // Typed reads of a JSON object's member that never throw: the member's value when it has the
    // type, else `fallback` (a member of another type also warns, naming `where` and the key).
    static std::string stringOf(const Json& obj, const char* key, const std::string& fallback,
                                const std::string& where);
    static bool boolOf(const Json& obj, const char* key, bool fallback, const std::string& where);
    static double numberOf(const Json& obj, const char* key, double fallback, const std::string& where);

private:
    template <class T>
    static constexpr bool isPlain =
        std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
        std::is_same_v<T, std::string> || std::is_same_v<T, long> || std::is_same_v<T, int64_t> ||
        std::is_same_v<T, uint32_t>;
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};
    template <class T>
    struct IsWeak : std::false_type {};
    template <class T>
    struct IsWeak<Weak<T>> : std::true_type {
        using target = T;
    };
    template <class T>
    struct IsShared : std::false_type {};
    template <class T>
    struct IsShared<std::shared_ptr<T>> : std::true_type {};

    template <class T>
    bool readValue(const Json& j, T& value, const std::string& where);
    template <class T>
    Json writeValue(const T& value);

    void warnType(const std::string& where, const char* expected);
    static std::string refString(const Json& j);

    Mode mode_;
    const Json* in_ = nullptr;
    Json out_;
    std::string context_;
    std::vector<std::string> named_;  // read mode: keys a field() asked for
    std::vector<std::function<void(RefResolver&)>> fixups_;
};

}  // namespace eng

#include "engine/core/internal/FieldsImpl.h"
