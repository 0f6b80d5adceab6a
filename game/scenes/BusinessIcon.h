#pragma once
// The main menu's remotely configured link icon. Hidden unless the remote switch "business_show"
// is on. Its link is the business page of the remote text "business_target" (unless the scene
// gives one); the remote text "ludix_crm_value" ("icon#analytics target#link") may replace its
// picture, its analytics target and its link. A remote link the link opener would refuse (another
// scheme, spaces) is dropped with a log line. Read once, on creation: a switch flipped on the
// server shows from the next entry of the main menu.
//
// A tap plays the button sound and sends "crm_tap" and "crm_tap_kidslock"; the link is opened in
// the browser only behind the parental gate (a child must not be taken out of the game by one
// tap), and only when there is one.
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace eng {
class AudioClip;
class Image;
}  // namespace eng

class BusinessIcon : public eng::Component {
    ENG_COMPONENT(BusinessIcon)
public:
    int m_iconNum = 0;
    std::string m_target;
    std::string _crmLink;
    std::string _crmFirebaseLog;
    eng::Image* crmIcon = nullptr;
    bool m_isShow = false;
    std::shared_ptr<eng::AudioClip> moverClip;

    void reflect(eng::Fields& f) override;
    void awake() override;

    void JumpBusinessLink();
};
