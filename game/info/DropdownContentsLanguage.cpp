/*
 * Fills a dropdown with language names and turns the choice of a row into the contents language.
 * start() builds the rows from the usable languages, marks the current one and attaches the
 * listener last; from then on each change goes through OnChangeValue(). The rows come from
 * KVLanguageManager, but a choice is looked up by index in the fixed table kRowLanguage, so both
 * must hold the same languages in the same order.
 */
#include "game/info/DropdownContentsLanguage.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "game/info/KVTBIDInfoPopup.h"
#include "game/services/KVLanguageManager.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(DropdownContentsLanguage);

namespace {

// What a choice of row i sets, whatever the list was built from.
constexpr SystemLanguage kRowLanguage[] = {SystemLanguage::Korean,  SystemLanguage::English,
                                           SystemLanguage::Chinese, SystemLanguage::Japanese,
                                           SystemLanguage::Spanish, SystemLanguage::Portuguese};

}  // namespace

void DropdownContentsLanguage::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("nSelectValue", nSelectValue).field("lstItem", lstItem).field("onImage", onImage);
    f.field("offImage", offImage).field("togle", togle);
}

// The three Chinese values share one name, and a language without a case is shown as "English".
std::string DropdownContentsLanguage::GetLanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Korean: return "한국어";
        case SystemLanguage::English: return "English";
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional: return "中文";
        case SystemLanguage::Japanese: return "日本語";
        case SystemLanguage::Spanish: return "Español";
        case SystemLanguage::Portuguese: return "Português";
        case SystemLanguage::Russian: return "Русский";
        case SystemLanguage::Indonesian: return "Bahasa Indonesia";
        default: return "English";
    }
}

void DropdownContentsLanguage::start() {
    if (!image) image = object()->getComponent<eng::Image>();
    languageDropDown = object()->getComponent<eng::Dropdown>();
    if (!languageDropDown) {
        eng::Log::warning("DropdownContentsLanguage " + object()->path() + ": no Dropdown on its object");
        return;
    }
    std::vector<SystemLanguage> languages = KVLanguageManager::usableLanguages();
    // Both variants carry the same name as Chinese, so they would show as repeated rows and shift
    // later rows away from kRowLanguage.
    std::erase_if(languages, [](SystemLanguage l) {
        return l == SystemLanguage::ChineseSimplified || l == SystemLanguage::ChineseTraditional;
    });
    // Parallel lists: entry i of each belongs to row i, so they must grow together.
    std::vector<std::string> names, codes;
    dicLanguageInfo.clear();
    for (size_t i = 0; i < languages.size(); ++i) {
        dicLanguageInfo[static_cast<int>(i)] = languages[i];
        names.push_back(GetLanguageName(languages[i]));
        codes.push_back(KVLanguageManager::GetLanguageCode(languages[i]));
    }
    // The blank row goes into both lists to keep them equally long. With six languages before it,
    // it lands on index 6, which is kBlankRow.
    names.emplace_back();
    codes.emplace_back();

    SystemLanguage current = KVLanguageManager::ContentsLanguage();
    eng::Log::info("langCode " + plat::languageName(current));
    languageDropDown->clearOptions();
    languageDropDown->addOptions(names);
    languageDropDown->optionLanguages = codes;
    languageDropDown->refreshShownValue();

    // Japanese, fourth in the list, gives 3. A language that was filtered out or is not usable
    // gives -1.
    auto it = std::find(languages.begin(), languages.end(), current);
    nSelectValue = it == languages.end() ? -1 : static_cast<int>(it - languages.begin());
    eng::Log::info("nSelectValue : " + std::to_string(nSelectValue));
    // No row of the six: the blank row, so the list shows no language as chosen.
    languageDropDown->setValueWithoutNotify(nSelectValue < 0 ? kBlankRow : nSelectValue);
    // The callback holds a raw `this`, so the dropdown must not raise the event once this
    // component is gone; both sit on the same object.
    languageDropDown->onValueChanged.add([this](int id) { OnChangeValue(id); });
}

void DropdownContentsLanguage::onEnable() {
    // Looked up here as well as in start(), so the picture can be set whichever of the two runs
    // first.
    if (!image) image = object()->getComponent<eng::Image>();
    showOffImage();
}

void DropdownContentsLanguage::showOffImage() {
    if (image && offImage) image->sprite = offImage;
}

void DropdownContentsLanguage::OnChangeValue(int id) {
    showOffImage();
    nSelectValue = id;
    eng::Log::info(std::to_string(id) + " id");
    // Row 3 sets Japanese. Row 6 is outside the six entries and keeps the language as it was, yet
    // the steps below still run.
    if (id >= 0 && id < static_cast<int>(std::size(kRowLanguage)))
        KVLanguageManager::ChooseContentsLanguage(kRowLanguage[id]);
    // Without a current world the language is already set, but neither the listeners nor the popup
    // are told.
    if (!eng::World::current()) return;
    onLanguageChosen.invoke();
    if (auto* popup = object()->getComponentInParent<Kestrova::TBID::KVTBIDInfoPopup>()) popup->RefreshTexts();
}

void DropdownContentsLanguage::SendMessageChangeValue(const std::string& aniName) {
    // Null entries in lstItem are skipped.
    for (eng::SceneObject* item : lstItem)
        if (auto* animator = item ? item->getComponent<eng::Animator>() : nullptr) animator->play(aniName);
}

}  // namespace Kestrova::Util
