/*
 * Copies an Animator's layer states and listed parameter values into the component and plays them
 * back on activation. RestoreAnim has to be called before the object is hidden, because it passes
 * over inactive components; onEnable then calls Restore when the object is shown again. Without an
 * Animator both directions do nothing.
 */
#include "game/scenes/ResumeAnim.h"

#include <algorithm>

#include "engine/anim/Animator.h"

ENG_REGISTER_COMPONENT(ResumeAnim);

void ResumeAnim::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("parameter", parameter);
}

void ResumeAnim::awake() {
    // An Animator on this object replaces one already set in anim; without one, the earlier anim
    // is kept.
    if (auto* own = getComponent<eng::Animator>()) anim = own;
    layerInfo.assign(anim ? static_cast<size_t>(anim->layerCount()) : 0, LayerInfo{});
}

void ResumeAnim::onEnable() { Restore(); }

void ResumeAnim::Save() {
    if (!anim) return;
    int layers = anim->layerCount();
    layerInfo.resize(static_cast<size_t>(layers));
    for (int i = 0; i < layers; ++i) {
        eng::AnimatorStateInfo s = anim->getCurrentStateInfo(i);
        layerInfo[static_cast<size_t>(i)] = {s.fullPathHash, s.normalizedTime};
    }
    if (!parameter) return;
    const auto& infos = parameter->parameterInfos;
    if (!parameters) parameters.emplace(infos.size());
    // Keeps slot i paired with parameterInfos[i] when the list has changed length since the last
    // save.
    parameters->resize(infos.size());
    for (size_t i = 0; i < infos.size(); ++i) {
        int h = infos[i].hashName;
        switch (infos[i].type) {
            case ParameterType::FLOAT: (*parameters)[i] = anim->getFloat(h); break;
            case ParameterType::INT: (*parameters)[i] = anim->getInteger(h); break;
            case ParameterType::BOOL:
            case ParameterType::TRIGGER: (*parameters)[i] = anim->getBool(h); break;
            case ParameterType::NONE: break;
        }
    }
}

void ResumeAnim::Restore() {
    if (!anim) return;
    // The smaller count keeps both the Animator's layers and the saved records in range.
    int layers = std::min(anim->layerCount(), static_cast<int>(layerInfo.size()));
    for (int i = 0; i < layers; ++i) {
        const LayerInfo& l = layerInfo[static_cast<size_t>(i)];
        // A layer saved at time 0.4 resumes its saved state at 0.4; one with hash 0 replays its
        // current state from 0.
        int hash = l.nameHash != 0 ? l.nameHash : anim->getCurrentStateInfo(i).fullPathHash;
        anim->play(hash, i, l.nameHash != 0 ? l.time : 0.0f);
    }
    if (!parameter || !parameters) return;
    const auto& infos = parameter->parameterInfos;
    for (size_t i = 0; i < infos.size() && i < parameters->size(); ++i) {
        const auto& v = (*parameters)[i];
        if (!v) continue;
        int h = infos[i].hashName;
        switch (infos[i].type) {
            case ParameterType::FLOAT:
                // get_if gives null when the slot holds another type, for instance after the
                // entry's type was changed since the save; the parameter then keeps its present
                // value.
                if (auto* p = std::get_if<float>(&*v)) anim->setFloat(h, *p);
                break;
            case ParameterType::INT:
                if (auto* p = std::get_if<int>(&*v)) anim->setInteger(h, *p);
                break;
            case ParameterType::BOOL:
            case ParameterType::TRIGGER:
                if (auto* p = std::get_if<bool>(&*v)) anim->setBool(h, *p);
                break;
            case ParameterType::NONE: break;
        }
    }
}

void ResumeAnim::RestoreAnim(eng::SceneObject* target) {
    if (!target) return;
    for (auto* r : target->getComponentsInChildren<ResumeAnim>(false)) r->Save();
}
