#pragma once
// An animation clip: keyframe tracks on objects below the animated object, as data.
// Resource kind: Resources::load<AnimationClip>("Animations/demo/Kit_jump") reads a .json file:
//
//   { "length": 0.6,                 // seconds; default: the time of the last key
//     "loop": false,
//     "tracks": [
//       { "path": "Body",            // relative path of names below the animator's object; "" itself
//         "property": "localPosition",
//         "keys": [ {"t": 0, "v": [0, 0]}, {"t": 0.3, "v": [0, 1.5]}, {"t": 0.6, "v": [0, 0]} ] } ] }
//
// Properties and their key values ("v"):
//   localPosition, localScale      [x, y] or [x, y, z] (only the given axes are written);
//                                  ".x" / ".y" / ".z" for one axis; localScale also takes one
//                                  number for all three axes
//   anchoredPosition               [x, y] (UI rectangles), or ".x" / ".y"
//   localRotation                  degrees about z
//   color                          [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa"
//   alpha                          0..1 (the colour's a)
//   picture                        a Texture resource path ("Images/chars/kit_cheer"), "" for none;
//                                  a key whose path does not load is logged and the key before it
//                                  holds (none before it: the picture is left as it is)
//   active                         true / false (the target object's own active flag)
// colour, alpha and picture go to the first component on the target implementing IColorTarget /
// ISpriteTarget (AnimTargets.h). Numbers interpolate linearly between keys; picture and active
// step (a key holds until the next). Before the first key the first value holds, after the last
// the last. Unknown properties, bad keys and missing targets are logged once and skipped.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/resources/Resources.h"

namespace eng {

class SceneObject;
class Texture;

enum class AnimProperty { LocalPosition, LocalScale, AnchoredPosition, LocalRotation, Color, Alpha, Picture, Active };

struct AnimKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};
    std::string picture;
    bool flag = false;
};

struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    int first = 0;                                           // first component written (x = 0 ... a = 3)
    int count = 1;                                           // components written
    std::vector<AnimKey> keys;                               // by time
    mutable std::vector<std::shared_ptr<Texture>> pictures;  // loaded on first use, per key
    mutable bool picturesLoaded = false;
};

class AnimationClip : public Resource {
public:
    static const std::vector<std::string>& extensions();
    static std::shared_ptr<AnimationClip> loadFromFile(const std::filesystem::path& file);
    // Null (logged) when `j` is not a clip object; bad tracks inside are logged and dropped.
    static std::shared_ptr<AnimationClip> fromJson(const Json& j, const std::string& context);

    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimTrack> tracks;

    // Clip time for a state that has run `seconds`: wrapped when looping, else clamped to the end.
    float clipTime(float seconds) const;
    // Writes every track's value at `clipSeconds` onto the objects below `root`.
    void apply(SceneObject* root, float clipSeconds) const;
};

}  // namespace eng
