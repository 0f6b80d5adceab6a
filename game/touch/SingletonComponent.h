#pragma once
// The rule by which process-wide managers are created: on first access of Instance() a scene
// object named after T's full type name is created, kept across scene changes, and given a T.
// A T placed in a scene by hand is not registered. T declares
//     static constexpr const char* kFullTypeName = "Kestrova.Util.KVSoundManager";
// and calls SingletonComponent<T>::awake() first from its own awake(). The instance pointer joins
// the engine's statics, so a new engine starts without the last one's manager.
#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Frame.h"
#include "engine/core/Statics.h"

namespace Kestrova::Util {

template <class T>
class SingletonComponent : public eng::Component {
public:
    static constexpr int nFrameRate = 60;

    static T* Instance() {
        (void)joined_;
        if (!_instance) {
            std::lock_guard lock(_syncobj);
            if (!_instance) {
                eng::SceneObject* obj = eng::SceneObject::create(T::kFullTypeName);
                if (!obj) return nullptr;
                obj->dontDestroyOnLoad();
                _instance = obj->addComponent<T>();
            }
        }
        return _instance;
    }
    static bool HasInstance() { return _instance != nullptr; }

    void awake() override {
        // Vertical sync is never used by our renderers; the frame limiter holds the rate.
        if (auto* e = eng::Frame::current()) e->setTargetFrameRate(nFrameRate);
    }
    void onDestroy() override {
        // Only when the engine itself goes (tests run many engines in one process).
        if (_instance == this) _instance = nullptr;
    }

private:
    static inline std::mutex _syncobj;
    static inline T* _instance = nullptr;
    static inline const bool joined_ = eng::Statics::join(T::kFullTypeName, [] { _instance = nullptr; });
};

}  // namespace Kestrova::Util
