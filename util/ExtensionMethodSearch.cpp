// Searches of a node tree by name: depth first, children in their stored order, each node
// before its children. Node names are UTF-8; they are compared as UTF-16 like every other
// text of this group.
#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "util/ExtensionMethod.h"
#include "util/Utf16.h"

namespace Quarvendo::Util {

using platform::SceneNode;

namespace {

// Every occurrence of `part`, left to right, without overlaps.
std::u16string RemoveAll(std::u16string text, std::u16string_view part) {
  // The search resumes at the cut, so text joined by an erase is not matched from before it:
  // removing "ab" from "aabb" leaves "ab". `part` must not be empty, since it would match at the
  // same place forever; ShearchChildNamesWith returns early on an empty name.
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

// Looks at the node's own flag and not at its ancestors, so a search started beneath a hidden
// parent still runs.
bool Hidden(const SceneNode& node, bool isActiveOnly) { return isActiveOnly && !node.Object().ActiveSelf(); }

}  // namespace

SceneNode* ExtensionMethod::GetChildWith(SceneNode* gobj, std::u16string_view name) {
  return ShearchChildWith(gobj, name);
}

SceneNode* ExtensionMethod::ShearchChildWith(SceneNode* gT, std::u16string_view name) {
  if (!gT || name.empty()) return nullptr;
  // An exact match ends the whole recursion, because the loop below passes the first hit straight
  // up.
  if (Utf8ToUtf16(gT->Name()) == name) return gT;
  for (SceneNode* child : gT->Children())
    if (SceneNode* hit = ShearchChildWith(child, name)) return hit;
  return nullptr;
}

std::vector<ExtensionMethod::Text> ExtensionMethod::GetChildNames(SceneNode* gobj, std::u16string_view name,
                                                                   bool isActiveOnly) {
  std::vector<Text> list;
  ShearchChildNamesWith(list, gobj, name, isActiveOnly);
  return list;
}

void ExtensionMethod::ShearchChildNamesWith(std::vector<Text>& list, SceneNode* gT, std::u16string_view name,
                                            bool isActiveOnly) {
  // The null test has to come before Hidden, which takes a reference. Returning here also skips
  // the children, which is how a hidden node hides its subtree.
  if (!gT || name.empty() || Hidden(*gT, isActiveOnly)) return;
  const Text own = Utf8ToUtf16(gT->Name());
  if (own.find(name) != Text::npos) {
    Text reduced = RemoveAll(own, name);
    // With `name` "Slot_", the nodes "Slot_A" and "ASlot_" both reduce to "A", which is listed
    // once; a node named exactly "Slot_" adds the empty text. Entries the caller already had in
    // `list` count as duplicates too.
    if (std::find(list.begin(), list.end(), reduced) == list.end()) list.push_back(std::move(reduced));
  }
  for (SceneNode* child : gT->Children()) ShearchChildNamesWith(list, child, name, isActiveOnly);
}

std::vector<SceneNode*> ExtensionMethod::GetChildsWithName(SceneNode* gobj, std::u16string_view name,
                                                           bool isActiveOnly) {
  std::vector<SceneNode*> list;
  ShearchChildsWithName(list, gobj, name, isActiveOnly);
  return list;
}

void ExtensionMethod::ShearchChildsWithName(std::vector<SceneNode*>& list, SceneNode* gT, std::u16string_view name,
                                            bool isActiveOnly) {
  if (!gT || name.empty() || Hidden(*gT, isActiveOnly)) return;
  // Repeated names are all kept, and the walk goes on below a match, so a match nested in another
  // is found as well.
  if (Utf8ToUtf16(gT->Name()) == name) list.push_back(gT);
  for (SceneNode* child : gT->Children()) ShearchChildsWithName(list, child, name, isActiveOnly);
}

}  // namespace Quarvendo::Util
