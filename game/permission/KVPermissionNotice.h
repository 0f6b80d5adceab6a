#pragma once
// The permission notice shown once after the title on a device in Korea: a scrolling list of
// pictures saying which device permissions the app requires and which are optional, and one
// confirm button that leads to the main menu. Placed on the root of the template
// "Permission/Prefabs/PermissionCanvas" with its references set there.
//
// Rows (bit i of the masks), from the app settings: 0 internet, 1 network state, 2 camera,
// 3 record, 4 write external; each shown as "Permission/Images/" + kvpermission_<name>. Each list
// box is 30 units plus 221 per picture, and the scroll content grows by both boxes.
//
// While the notice is up the game clock is stopped (time scale 0); the confirm starts it again,
// saves "permissionNotice" = 1 and loads "MainScene" behind the loading screen. A notice created
// when the key is already set confirms at once; with nothing to announce it goes straight to the
// main menu. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace Kestrova::Util {

class KVPermissionNotice : public eng::Component {
    ENG_COMPONENT(KVPermissionNotice)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.KVPermissionNotice";
    static constexpr const char* kPermissionNoticeKey = "permissionNotice";
    static constexpr const char* kImageFolder = "Permission/Images/";
    static constexpr float kListPadding = 30;
    static constexpr float kRowHeight = 221;
    static constexpr int kRowCount = 5;
    static constexpr const char* kEventSystemName = "PermissionEventSystem";

    int nRequire = 0;
    int nOptional = 0;
    int nPermissionCount = 0;
    eng::SceneObject* sourceObj = nullptr;
    std::vector<std::string> lstPermissionImage;
    eng::SceneObject* contents = nullptr;
    eng::SceneObject* requiredList = nullptr;
    eng::SceneObject* optionalList = nullptr;
    eng::SceneObject* noticeImage = nullptr;
    eng::Text* noticeText = nullptr;
    eng::Button* button = nullptr;

    // The five picture names in row order.
    static const std::vector<std::string>& PermissionImageNames();

    void OnClickConfirm();

    void reflect(eng::Fields& f) override;
    void awake() override;

private:
    void SettingPermission(eng::SceneObject* root, int mask);
    bool confirmed_ = false;
};

}  // namespace Kestrova::Util
