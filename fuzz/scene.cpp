// The scene and template loader: any JSON as a scene's objects or as a template builds, runs a
// frame and is torn down again without a crash (wrong types are wiring warnings).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/World.h"
#include "engine/scene/Template.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine& engine = fuzz::engine();
    eng::Json j = eng::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                   nullptr, false);
    if (j.is_discarded()) return 0;
    {
        eng::ObjectBuilder b("fuzz scene");
        if (j.is_object() && j.contains("objects") && j["objects"].is_array())
            for (auto& d : j["objects"]) b.build(d, nullptr);
        b.finish();
    }
    if (auto t = eng::Template::fromJson(j, "fuzz template")) t->instantiate();
    engine.stepFrames(1);
    if (eng::World* w = eng::World::current()) w->destroyUnkept();
    engine.stepFrames(1);
    return 0;
}
