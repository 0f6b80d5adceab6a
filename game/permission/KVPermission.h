#pragma once
// Runtime permissions: a request routine and a check that remembers whether a permission was ever
// asked for (preference keys "Camera", "Mic", "Storage", "ATT": 1 granted, 0 not granted at the
// end of the last request, absent never requested). The system's answers come from
// plat::Facilities::permissions(). On this platform ATT counts as granted.
#include <memory>
#include <string>

#include "engine/core/Component.h"

enum class PermissionType : int { Camera = 0, Mic = 1, Storage = 2, ATT = 3 };
enum class PermissionState : int { Denied = 0, Granted = 1, ShouldAsk = 2 };

// The preference key of a type ("Camera") and its system string ("" for ATT).
const char* permissionTypeName(PermissionType type);
const char* permissionTypeString(PermissionType type);

class KVPermission {
public:
    virtual ~KVPermission() = default;
    // Frame-stepped; `owner` runs it.
    virtual eng::Routine corRequestPermission(PermissionType _type) = 0;
    virtual PermissionState CheckPermission(PermissionType _type) = 0;
};

class KVAndroidPermission : public KVPermission {
public:
    std::string p;
    eng::Routine corRequestPermission(PermissionType _type) override;
    PermissionState CheckPermission(PermissionType _type) override;

private:
    bool answered_ = false;
};

class KVPermissionOperator : public eng::Component {
    ENG_COMPONENT(KVPermissionOperator)
public:
    static KVPermissionOperator* Instance();
    eng::Routine corPermissionRequest(PermissionType _type);
    PermissionState CheckPermission(PermissionType _type);
    void onDestroy() override;

    static inline std::unique_ptr<KVPermission> ssPermission;
    static inline eng::SceneObject* permissionObj = nullptr;
    static inline KVPermissionOperator* instance = nullptr;
};
