#pragma once
// Scene files and object templates: JSON describing objects, their components and fields.
//
//   { "objects": [ {                        // a scene file: assets/Scenes/<Name>.json
//       "name": "Canvas", "id": "canvas",   // id: target of "@canvas" references in this file
//       "tag": "Untagged", "active": true, "layer": 0,
//       "position": [x, y, z], "rotation": deg, "scale": [x, y, z],
//       "rect": { "anchorMin": [..], "anchorMax": [..], "pivot": [..],
//                 "anchoredPosition": [..], "size": [w, h] },     // makes it a UI object
//       "components": [ { "type": "Image", "color": "#ff8800", "sprite": "Images/ui/panel" } ],
//       "children": [ ... ],
//       "template": "Prefabs/x"             // instead of the above: an instance of a template,
//     } ] }                                 //   with name/position/active/rect overrides
//
// A template file has the same shape with a single root under "object" (or one entry in "objects").
// Loading never throws: unknown component types and bad fields are logged and skipped.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/resources/Resources.h"

namespace eng {

class SceneObject;

class Template : public Resource {
public:
    static const std::vector<std::string>& extensions();
    static std::shared_ptr<Template> loadFromFile(const std::filesystem::path& file);
    static std::shared_ptr<Template> fromJson(Json j, std::string name);

    const Json& root() const { return root_; }

    // Creates the template's objects under parent (or at the root), awake and enabled if active.
    // worldPositionStays: the template's root position is taken as a world position (else local).
    SceneObject* instantiate(SceneObject* parent = nullptr, bool worldPositionStays = false) const;

private:
    Json root_;
};

// Builds objects from JSON object descriptions. Objects stay dormant until finish().
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::string context);
    ~ObjectBuilder();
    SceneObject* build(const Json& desc, SceneObject* parent);
    // Resolves references, then awakes and enables the built roots.
    void finish();
    const std::vector<SceneObject*>& roots() const { return roots_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<SceneObject*> roots_;
};

// Instantiates a loaded template by resource path (null when missing).
SceneObject* instantiate(const std::string& templatePath, SceneObject* parent = nullptr,
                         bool worldPositionStays = false);
// Copies an existing object (its hierarchy, components and fields) under parent.
SceneObject* instantiate(SceneObject* original, SceneObject* parent = nullptr, bool worldPositionStays = false);

}  // namespace eng
