#pragma once
// Builds scene objects from JSON descriptions and copies live objects, both through the
// field descriptions of their components.
//
// An object:   {"name": "Box", "id": "box", "active": true, "layer": "Default",
//               "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//               "components": [{"type": "PhysicsBody", "Mass": 2}], "children": [...]}
// A scene:     {"objects": [ ...objects... ]}
// References are object ids of the same file.
//
// An instance of another template, wherever an object may stand:
//   {"template": "Objects/Plank", "name": "Plank3", "id": "plank3", "active": true,
//    "position": [0, 2, 0], "rotation": [0, 0, 15], "scale": [1, 1, 1],
//    "overrides": [
//      {"type": "BalancingObject", "_id": 3},
//      {"object": "Models/Main", "type": "MeshRenderer", "Color": "#3d7ee0"}]}
// The template (a resource path) is built as it stands, then placed: every key but
// "template" is optional, and "name", "position", "rotation" and "scale" replace those of
// the template's root when given. Each override names an object of the instance by a
// '/'-separated path of names below its root ("" or no "object": the root itself) and a
// component type; the other keys are fields of the first component of exactly that type
// there, read as in a component description. Ids inside the template stay private to it;
// the instance's "id" names its root in this file, so a reference to it finds the root
// (or the root's component of the referenced type). References in override values name
// ids of this file. A missing template, a template that includes itself (directly or
// through others) and nesting deeper than kMaxTemplateNesting are errors of the
// instance's field, and nothing is built for it.
#include <nlohmann/json_fwd.hpp>

#include "platform/resources/LoadContext.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"

namespace platform {

constexpr int kMaxTemplateNesting = 16;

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
