/*
 * Turns JSON descriptions into live scene objects and copies live objects, driving the field
 * tables that TypeRegistry holds for the component types. BuildObject is the recursive centre: it
 * hands a description with a "template" key to BuildInstance, which loads that template and calls
 * BuildObject again with a context of its own. Faults go to the LoadContext, and building mostly
 * goes on with the next key. Objects are created asleep and id references wait in the context, so
 * a caller builds first, then resolves, then wakes. Clone uses no JSON and makes two passes joined
 * by a CloneMap.
 */
#include "platform/resources/ObjectBuilder.h"

#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Layers.h"

namespace platform {

namespace {

// The list must end with a null pointer, which is the loop's only stop; a null list reserves
// nothing.
bool IsReserved(const std::string& key, const char* const* reserved) {
  if (!reserved) return false;
  for (const char* const* r = reserved; *r; ++r)
    if (key == *r) return true;
  return false;
}

// A refused value leaves the object on the layer it already had. A number written as 2.0 is not an
// integer to the JSON library and ends in the last branch.
void ReadLayer(SceneObject& o, const nlohmann::json& v, LoadContext& ctx, const std::string& path) {
  if (v.is_number_integer()) {
    // Compared as written: a cast to int first would make 4294967297 layer 1.
    const bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() < static_cast<uint64_t>(Layers::kCount)
                                                : v.get<int64_t>() >= 0 && v.get<int64_t>() < Layers::kCount;
    if (!inRange) ctx.Error(path, fmt::format("layer {} is outside 0..{}", v.dump(), Layers::kCount - 1));
    else o.SetLayer(static_cast<int>(v.get<int64_t>()));
  } else if (v.is_string()) {
    int layer = Layers::NameToIndex(v.get<std::string>());
    if (layer < 0) ctx.Error(path, fmt::format("no layer named \"{}\"", v.get<std::string>()));
    else o.SetLayer(layer);
  } else {
    ctx.Error(path, fmt::format("expected a layer name or number, found {}", JsonTypeName(v)));
  }
}

// Fills the component before attaching it. A missing or unknown type adds nothing, while a bad
// field is only reported and the component still joins the object.
void BuildComponent(SceneObject& o, const nlohmann::json& desc, LoadContext& ctx, const std::string& path) {
  if (!desc.is_object()) {
    ctx.Error(path, fmt::format("expected a component object, found {}", JsonTypeName(desc)));
    return;
  }
  auto typeIt = desc.find("type");
  if (typeIt == desc.end() || !typeIt->is_string()) {
    ctx.Error(path + ".type", "a component needs a \"type\" name");
    return;
  }
  std::string typeName = typeIt->get<std::string>();
  const TypeInfo* type = TypeRegistry::FindByName(typeName);
  // A registered type that has no factory counts as unknown too, since nothing could be created
  // from it.
  if (!type || !type->createComponent) {
    ctx.Error(path + ".type", fmt::format("unknown component type \"{}\"", typeName));
    return;
  }
  std::unique_ptr<Component> c = type->createComponent();
  // Both keys are handled in this function, so LoadFields must not look for them among the
  // component's own fields.
  static const char* const kReserved[] = {"type", "enabled", nullptr};
  LoadFields(*type, c.get(), desc, ctx, path, kReserved);
  if (auto en = desc.find("enabled"); en != desc.end()) {
    if (en->is_boolean()) c->SetEnabled(en->get<bool>());
    else ctx.Error(path + ".enabled", fmt::format("expected a boolean, found {}", JsonTypeName(*en)));
  }
  o.AddComponent(std::move(c));
}

// The keys an object description and a template instance share: its id, active flag and
// local placement. False for any other key.
bool ReadSharedKey(SceneObject& o, const std::string& key, const nlohmann::json& v, LoadContext& ctx,
                   const std::string& p) {
  if (key == "id") {
    if (v.is_string()) ctx.RegisterId(v.get<std::string>(), &o);
    else ctx.Error(p, fmt::format("expected a string, found {}", JsonTypeName(v)));
  } else if (key == "active") {
    if (v.is_boolean()) o.SetActive(v.get<bool>());
    else ctx.Error(p, fmt::format("expected a boolean, found {}", JsonTypeName(v)));
  } else if (key == "position") {
    Vec3 pos;
    FieldTraits<Vec3>::Load(pos, v, ctx, p);
    o.Node().SetLocalPosition(pos);
  } else if (key == "rotation") {
    Quat q;
    FieldTraits<Quat>::Load(q, v, ctx, p);
    o.Node().SetLocalRotation(q);
  } else if (key == "scale") {
    // Starts at 1 rather than Vec3's own default, so a part that Load leaves unset does not change
    // the size.
    Vec3 s{1, 1, 1};
    FieldTraits<Vec3>::Load(s, v, ctx, p);
    o.Node().SetLocalScale(s);
  } else {
    return false;
  }
  return true;
}

// The first component of exactly `type` on the object.
Component* ComponentOfType(SceneObject& o, const TypeInfo& type) {
  // Compares the dynamic type, so a component of a class derived from the one asked for does not
  // match.
  for (auto& c : o.Components())
    if (TypeRegistry::Find(typeid(*c)) == &type) return c.get();
  return nullptr;
}

// Finds the object, then the component, then loads the fields. Each failed step reports and
// returns before anything in the instance has been changed.
void ApplyOverride(SceneObject& root, const nlohmann::json& ov, LoadContext& ctx, const std::string& path,
                   const std::string& templatePath) {
  if (!ov.is_object()) {
    ctx.Error(path, fmt::format("expected an override object, found {}", JsonTypeName(ov)));
    return;
  }
  SceneObject* target = &root;
  if (auto ob = ov.find("object"); ob != ov.end()) {
    if (!ob->is_string()) {
      ctx.Error(path + ".object", fmt::format("expected a path of object names, found {}", JsonTypeName(*ob)));
      return;
    }
    const std::string& where = ob->get_ref<const std::string&>();
    if (!where.empty()) {
      SceneNode* n = root.Node().Find(where);
      if (!n) {
        ctx.Error(path + ".object", fmt::format("no object \"{}\" in the instance of \"{}\"", where, templatePath));
        return;
      }
      target = &n->Object();
    }
  }
  auto typeIt = ov.find("type");
  if (typeIt == ov.end() || !typeIt->is_string()) {
    ctx.Error(path + ".type", "an override needs the \"type\" of the component it changes");
    return;
  }
  const TypeInfo* type = TypeRegistry::FindByName(typeIt->get<std::string>());
  if (!type || !type->createComponent) {
    ctx.Error(path + ".type", fmt::format("unknown component type \"{}\"", typeIt->get<std::string>()));
    return;
  }
  Component* c = ComponentOfType(*target, *type);
  if (!c) {
    ctx.Error(path + ".type", fmt::format("object \"{}\" of the instance of \"{}\" has no {}", target->Name(),
                                          templatePath, type->shortName));
    return;
  }
  static const char* const kReserved[] = {"object", "type", nullptr};
  // Only the fields named in the override are written; the others keep what the template gave
  // them.
  LoadFields(*type, c, ov, ctx, path, kReserved);
}

// Why `file` cannot be built inside ctx (it is already being built further out, or the
// nesting is too deep); empty when it can.
std::string NestingProblem(const LoadContext& ctx, const std::string& file) {
  std::vector<std::string> chain;
  bool loop = false;
  // Walks from the innermost file outwards, so the chain starts with ctx's own file and ends with
  // the outermost one.
  for (const LoadContext* c = &ctx; c; c = c->Outer()) {
    chain.push_back(c->File());
    loop |= c->File() == file;
  }
  if (loop) {
    std::string text;
    // Reversed to read from the outside in: when A includes B and B includes A, the chain is B, A
    // and the message shows "A -> B -> A".
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) text += *it + " -> ";
    return fmt::format("the template includes itself ({}{})", text, file);
  }
  // The chain counts the outermost file as well: with a limit of 16, a chain of 16 files may still
  // take one more template inside, and a chain of 17 may not.
  if (static_cast<int>(chain.size()) > kMaxTemplateNesting)
    return fmt::format("templates are nested deeper than {}", kMaxTemplateNesting);
  return {};
}

// Builds the template first and then lays the instance's keys over its root. A refused path, a
// missing template or a nesting problem returns null before any object is created; later faults
// are reported and the instance stays.
SceneObject* BuildInstance(Scene& scene, const nlohmann::json& desc, LoadContext& ctx, SceneNode* parent,
                           const std::string& path) {
  // Reading a const JSON object with [] requires the key to exist, which BuildObject has checked
  // before calling.
  const nlohmann::json& t = desc["template"];
  const std::string tp = path + ".template";
  if (!t.is_string()) {
    ctx.Error(tp, fmt::format("expected a resource path, found {}", JsonTypeName(t)));
    return nullptr;
  }
  const std::string& templatePath = t.get_ref<const std::string&>();
  std::string why;
  if (!Resources::IsValidPath(templatePath, &why)) {
    ctx.Error(tp, fmt::format("resource path \"{}\" refused: {}", templatePath, why));
    return nullptr;
  }
  // Content validation checks the nested template as a file of its own: here it is only
  // noted, and built without a word about its own faults.
  ctx.NoteReference(typeid(Template), templatePath);
  const bool validating = ctx.CollectsReferences();
  // Quiet, because a missing file is reported just below against the instance's own field. The
  // shared pointer keeps the description alive while BuildObject reads it.
  auto tmpl = std::static_pointer_cast<Template>(Resources::LoadAny(
      typeid(Template), templatePath,
      LoadOptions{.quiet = true, .sink = validating ? nullptr : ctx.Sink(), .silent = validating}));
  if (!tmpl) {
    ctx.Error(tp, fmt::format("no template at \"{}\"", templatePath));
    return nullptr;
  }
  // Has to come before BuildObject, because this check is what ends the recursion of a template
  // that includes itself.
  if (std::string problem = NestingProblem(ctx, tmpl->File()); !problem.empty()) {
    // Met inside a quietly built nested file too: the file validated includes itself.
    ctx.ErrorOfTheNesting(tp, problem);
    return nullptr;
  }
  LoadContext inner(tmpl->File(), validating ? nullptr : ctx.Sink(), &ctx);
  inner.SetSilent(validating);
  SceneObject* root = BuildObject(scene, tmpl->Description(), inner, parent, "root");
  // The ids live in this local context, so references to them must be resolved before it goes.
  // Doing it ahead of the overrides also keeps a late reference of the template from replacing a
  // value an override has set.
  inner.ResolveDeferred();
  if (!root) return nullptr;

  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    std::string p = path + "." + key;
    // Passes the outer ctx, not inner, so the instance's "id" is registered among the ids of the
    // file that holds the instance.
    if (key == "template" || ReadSharedKey(*root, key, v, ctx, p)) continue;
    if (key == "name") {
      if (v.is_string()) root->SetName(v.get<std::string>());
      else ctx.Error(p, fmt::format("expected a string, found {}", JsonTypeName(v)));
    } else if (key == "overrides") {
      if (!v.is_array()) {
        ctx.Error(p, fmt::format("expected an array, found {}", JsonTypeName(v)));
        continue;
      }
      // Applied in array order, so of two overrides of the same field the later one wins.
      for (size_t i = 0; i < v.size(); ++i) ApplyOverride(*root, v[i], ctx, fmt::format("{}[{}]", p, i), templatePath);
    } else {
      // "layer", "components" and "children" end here as well: on an instance these come from the
      // template.
      ctx.Error(p, "unknown key of a template instance");
    }
  }
  return root;
}

// First pass of Clone: creates the objects and components and records each original with its copy,
// but leaves the component fields for the second pass.
void CopyTree(const SceneObject& src, SceneObject& dst, Scene& scene, CloneMap& map,
              std::vector<std::pair<const Component*, Component*>>& pairs) {
  map.Add(&src, &dst);
  dst.SetLayer(src.Layer());
  dst.SetActive(src.ActiveSelf());
  dst.Node().SetLocalPosition(src.Node().LocalPosition());
  dst.Node().SetLocalRotation(src.Node().LocalRotation());
  dst.Node().SetLocalScale(src.Node().LocalScale());
  for (auto& c : src.Components()) {
    if (c->IsRemovalRequested()) continue;
    const TypeInfo* type = TypeRegistry::Find(typeid(*c));
    // Skipping such a component keeps it out of pairs, so Clone can look up the type of each pair
    // without a null check.
    if (!type || !type->createComponent) {
      Log::Errorf("[Clone] {}: component type {} is not registered; not copied", src.Name(), typeid(*c).name());
      continue;
    }
    std::unique_ptr<Component> copy = type->createComponent();
    copy->SetEnabled(c->Enabled());
    Component* raw = dst.AddComponent(std::move(copy));
    map.Add(c.get(), raw);
    pairs.emplace_back(c.get(), raw);
  }
  for (SceneNode* child : src.Node().Children()) {
    const SceneObject& so = child->Object();
    if (so.IsDestroyRequested()) continue;
    SceneObject* co = scene.CreateObject(so.Name(), &dst.Node(), false);
    CopyTree(so, *co, scene, map, pairs);
  }
}

}  // namespace

// Goes through the keys of the JSON, not the fields of the type, so a field that is not mentioned
// keeps its current value. For path "root.components[0]" and key "Mass", errors name
// "root.components[0].Mass". `object` must really be of the described type, as it arrives untyped.
void LoadFields(const TypeInfo& type, void* object, const nlohmann::json& fields, LoadContext& ctx,
                const std::string& path, const char* const* reservedKeys) {
  if (!fields.is_object()) {
    ctx.Error(path, fmt::format("expected an object, found {}", JsonTypeName(fields)));
    return;
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (IsReserved(it.key(), reservedKeys)) continue;
    std::string fieldPath = path.empty() ? it.key() : path + "." + it.key();
    const FieldInfo* f = type.FindField(it.key());
    if (!f || f->isStatic || !f->load) {
      ctx.Error(fieldPath, fmt::format("unknown field of {}", type.shortName));
      continue;
    }
    f->load(object, it.value(), ctx, fieldPath);
  }
}

// Returns null only when the description is not an object or its template instance failed; after
// other faults the object is kept.
SceneObject* BuildObject(Scene& scene, const nlohmann::json& desc, LoadContext& ctx, SceneNode* parent,
                         const std::string& path) {
  if (!desc.is_object()) {
    ctx.Error(path, fmt::format("expected an object description, found {}", JsonTypeName(desc)));
    return nullptr;
  }
  if (desc.contains("template")) return BuildInstance(scene, desc, ctx, parent, path);
  std::string name = "Object";
  if (auto n = desc.find("name"); n != desc.end()) {
    if (n->is_string()) name = n->get<std::string>();
    else ctx.Error(path + ".name", fmt::format("expected a string, found {}", JsonTypeName(*n)));
  }
  SceneObject* o = scene.CreateObject(name, parent, false);
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    std::string p = path + "." + key;
    if (key == "name" || ReadSharedKey(*o, key, v, ctx, p)) continue;
    if (key == "layer") {
      ReadLayer(*o, v, ctx, p);
    } else if (key == "components" || key == "children") {
      // Only the shape is checked here; both arrays are built after the loop, in a fixed order.
      if (!v.is_array()) {
        ctx.Error(p, fmt::format("expected an array, found {}", JsonTypeName(v)));
        continue;
      }
    } else {
      ctx.Error(p, "unknown object key");
    }
  }
  // Components before children, so a child's reference can name its parent's component.
  if (auto cs = desc.find("components"); cs != desc.end() && cs->is_array())
    for (size_t i = 0; i < cs->size(); ++i) BuildComponent(*o, (*cs)[i], ctx, fmt::format("{}.components[{}]", path, i));
  // A child that cannot be built has reported its error, and its siblings are still built.
  if (auto ch = desc.find("children"); ch != desc.end() && ch->is_array())
    for (size_t i = 0; i < ch->size(); ++i)
      BuildObject(scene, (*ch)[i], ctx, &o->Node(), fmt::format("{}.children[{}]", path, i));
  return o;
}

SceneObject* Instantiate(const Template& t, Scene& scene) {
  LoadContext ctx(t.File());
  SceneObject* root = BuildObject(scene, t.Description(), ctx, nullptr, "root");
  // References are set before waking, so components wake with them in place.
  ctx.ResolveDeferred();
  if (root) scene.WakeObject(*root);
  return root;
}

// Two passes are needed because a component may refer to an object further on in the tree: the map
// must be complete before a field copy can remap its references.
SceneObject* Clone(const SceneObject& original, Scene& scene) {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  // The copy gets no parent, even if the original has one, yet takes over its local placement:
  // local position (0, 2, 0) stays (0, 2, 0).
  SceneObject* root = scene.CreateObject(original.Name(), nullptr, false);
  CopyTree(original, *root, scene, map, pairs);
  for (auto& [src, dst] : pairs) {
    const TypeInfo* type = TypeRegistry::Find(typeid(*src));
    for (const FieldInfo& f : type->fields)
      if (f.copy && !f.isStatic) f.copy(dst, src, map);
  }
  scene.WakeObject(*root);
  return root;
}

// False does not mean an empty scene: past the first check, whatever could be built is kept and
// woken.
bool BuildScene(Scene& scene, const nlohmann::json& doc, LoadContext& ctx) {
  // The context may arrive with errors, so only new ones count: entering with 2 and leaving with 2
  // gives true.
  int before = ctx.ErrorCount();
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    ctx.Error("objects", "a scene needs an \"objects\" array");
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "$type") ctx.Error(it.key(), "unknown scene key");
  std::vector<SceneObject*> roots;
  const auto& objects = doc["objects"];
  for (size_t i = 0; i < objects.size(); ++i)
    if (SceneObject* o = BuildObject(scene, objects[i], ctx, nullptr, fmt::format("objects[{}]", i))) roots.push_back(o);
  // Resolved once, after the last root, so objects[0] may refer to an id inside objects[3].
  ctx.ResolveDeferred();
  for (SceneObject* o : roots) scene.WakeObject(*o);
  return ctx.ErrorCount() == before;
}

}  // namespace platform
