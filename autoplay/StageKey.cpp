/*
 * Turns a stage's template into a StageKey by resolving the ids its BalancingStage component
 * refers to into paths below the root. One walk over the template indexes each object with an id;
 * the objects, answers and walls are then looked up in that index. An object that is an instance
 * of another template has its main model searched for in that template's own file. An unresolved
 * object fails the whole read, whereas a bad answer or wall is passed over.
 */
#include "autoplay/StageKey.h"

#include <map>

#include <fmt/format.h>

#include "autoplay/ContentFiles.h"
#include "util/NumberText.h"

namespace autoplay {

namespace {

using nlohmann::json;

// The path below the root of every object with an id.
void PathsById(const json& o, const std::string& path, std::map<std::string, std::string>& out,
               std::map<std::string, const json*>* descs = nullptr) {
  // The object the walk starts from gets an empty path, so its own name never appears: a child "A"
  // holding "B" is stored as "A/B". If an id occurs twice, the later object replaces the earlier.
  if (auto id = o.find("id"); id != o.end() && id->is_string()) {
    out[id->get<std::string>()] = path;
    if (descs) (*descs)[id->get<std::string>()] = &o;
  }
  if (auto c = o.find("children"); c != o.end() && c->is_array())
    for (const json& child : *c) {
      std::string name = child.value("name", "Object");
      PathsById(child, path.empty() ? name : path + "/" + name, out, descs);
    }
}

// Where the object's main model lies below the object's root: in its own description, or
// in the template it is an instance of.
bool MainModelPath(const json& object, std::string& out, std::string* error) {
  // Declared out here because desc may point into it until the end of the function.
  json own;
  const json* desc = &object;
  if (auto t = object.find("template"); t != object.end() && t->is_string()) {
    if (!ReadContentJson(t->get<std::string>(), own, error)) return false;
    desc = &own;
  }
  const json* bo = ComponentOf(*desc, "BalancingObject");
  std::string mainId = bo ? IdField(*bo, "_mainBasicModel") : std::string();
  std::map<std::string, std::string> paths;
  PathsById(*desc, "", paths);
  auto it = paths.find(mainId);
  if (mainId.empty() || it == paths.end()) {
    if (error) *error = "object " + object.value("name", "?") + " has no main model to find";
    return false;
  }
  out = it->second;
  return true;
}

}  // namespace

std::string StagePathOf(int id) { return "Stage/Stage_" + Quarvendo::Util::PaddedIntText(id, 3); }

std::vector<int> StageListFromContent(std::string* error) {
  return ContentList<int>("Settings/StageSettings", "_stageIds", error);
}

bool ReadStageKey(int id, StageKey& key, std::string* error) {
  key = StageKey{};
  key.id = id;
  key.path = StagePathOf(id);
  json doc;
  if (!ReadContentJson(key.path, doc, error)) return false;
  key.rootName = doc.value("name", "Object");
  const json* stage = ComponentOf(doc, "BalancingStage");
  if (!stage) {
    if (error) *error = key.path + ": the root has no BalancingStage";
    return false;
  }
  std::map<std::string, std::string> paths;
  // These point into doc, which must stay alive and unchanged while they are used.
  std::map<std::string, const json*> descs;
  PathsById(doc, "", paths, &descs);
  auto named = [&](const json& ref) -> std::string {
    auto it = ref.is_string() ? paths.find(ref.get<std::string>()) : paths.end();
    return it == paths.end() ? std::string() : it->second;
  };
  std::map<std::string, size_t> indexById;
  for (const json& ref : stage->value("_balancingObjects", json::array())) {
    StageObjectKey o;
    o.name = named(ref);
    auto desc = ref.is_string() ? descs.find(ref.get<std::string>()) : descs.end();
    std::string main;
    // The order of the tests matters: desc is followed only once it is known to be found.
    // MainModelPath writes its own reason, so the line below sets one only for a missing name.
    if (o.name.empty() || desc == descs.end() || !MainModelPath(*desc->second, main, error)) {
      if (error && o.name.empty()) *error = key.path + ": _balancingObjects names an object that is not there";
      return false;
    }
    o.mainPath = o.name + "/" + main;
    // Entries are never skipped, as position i in the list must stay the object's index for
    // everything that follows.
    indexById[ref.get<std::string>()] = key.objects.size();
    key.objects.push_back(o);
  }
  for (const json& a : stage->value("_answers", json::array())) {
    auto it = indexById.find(IdField(a, "Balancingobject"));
    const json& p = a.value("AnswerPosition", json::array());
    // An answer without an object or two numeric coordinates is passed over, which leaves the
    // object unanswered. With two answers for one object, the last holds.
    if (it == indexById.end() || !p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
    StageObjectKey& o = key.objects[it->second];
    o.answered = true;
    o.answer = {{p[0].get<float>(), p[1].get<float>()}, a.value("AnswerRotationZ", 0.0f)};
  }
  for (const json& ref : stage->value("_walls", json::array()))
    if (std::string n = named(ref); !n.empty()) key.walls.push_back(n);
  // Only direct children of the root are looked at, and the last one on this layer wins.
  for (const json& child : doc.value("children", json::array()))
    if (child.value("layer", "") == "PickingPlane") key.pickingPlane = child.value("name", "");
  return true;
}

}  // namespace autoplay
