#pragma once
// Builds scene objects from JSON descriptions and copies live objects, both through the
// field descriptions of their components.
//
// An object:   {"name": "Box", "id": "box", "active": true, "layer": "Default",
//               "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//               "components": [{"type": "PhysicsBody", "Mass": 2}], "children": [...]}
// A scene:     {"objects": [ ...objects... ]}
// References are object ids of the same file.
#include <nlohmann/json_fwd.hpp>

#include "platform/resources/LoadContext.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"

namespace platform {

// Builds the tree asleep (no Awake yet); references wait in ctx until ResolveDeferred.
SceneObject* BuildObject(Scene& scene, const nlohmann::json& desc, LoadContext& ctx, SceneNode* parent,
                         const std::string& path);
// A new copy of the template in the scene, without parent, woken. Errors are logged with
// the template's file; nullptr when the description has no usable root.
SceneObject* Instantiate(const Template& t, Scene& scene);
// A copy of a live object and its subtree; references into the subtree point into the copy.
SceneObject* Clone(const SceneObject& original, Scene& scene);
// Fills a scene from its description and wakes it. False when any error was reported.
bool BuildScene(Scene& scene, const nlohmann::json& doc, LoadContext& ctx);

// Loads described fields of a plain object from a JSON object, reporting unknown fields.
void LoadFields(const struct TypeInfo& type, void* object, const nlohmann::json& fields, LoadContext& ctx,
                const std::string& path, const char* const* reservedKeys = nullptr);

}  // namespace platform
