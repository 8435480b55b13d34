/*
 * Turns a puzzle template's JSON into the answers a player works towards. ReadPuzzleKey has Walk
 * place the template's objects in the world and index them by id, then follows the ids in the
 * piece list to each piece, its body and its model, and measures the piece with MeshExtent. The
 * index holds pointers into the parsed document, so the document must outlive it unchanged.
 * PlacementOrder needs only the finished pieces, whose fixture numbers index that same vector.
 */
#include "autoplay/PuzzleKey.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "autoplay/ContentFiles.h"

namespace autoplay {

namespace {

using nlohmann::json;
using platform::Quat;
using platform::Vec3;

Vec3 Vec(const json& o, const char* key, Vec3 fallback) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_array() || it->size() != 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

struct Placed {
  const json* desc = nullptr;
  std::string path;  // names from below the root
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};

// World placement of every object with an id; the root stands at the origin, unturned.
void Walk(const json& o, const Placed& parent, bool isRoot, std::map<std::string, Placed>& byId) {
  Placed me;
  me.desc = &o;
  // The root's own position, rotation and scale are ignored, and its path stays empty, so the
  // paths of its children start with their own names.
  if (isRoot) {
    me.rotation = Quat::Identity();
  } else {
    std::string name = o.value("name", "Object");
    me.path = parent.path.empty() ? name : parent.path + "/" + name;
    Vec3 lp = Vec(o, "position", {});
    Vec3 le = Vec(o, "rotation", {});
    Vec3 ls = Vec(o, "scale", {1, 1, 1});
    // The parent's scale applies before its turn: under a parent at x = 1 with scale 2, unturned,
    // a local x of 3 lands at 1 + 2 * 3 = 7.
    me.position = parent.position + parent.rotation * Vec3::Scale(parent.scale, lp);
    me.rotation = parent.rotation * Quat::FromEuler(le);
    me.scale = Vec3::Scale(parent.scale, ls);
  }
  if (auto id = o.find("id"); id != o.end() && id->is_string()) byId[id->get<std::string>()] = me;
  if (auto c = o.find("children"); c != o.end() && c->is_array())
    for (const json& child : *c) Walk(child, me, false, byId);
}

// The extent of the meshes below `o` in its own frame (child turns about Y included).
void MeshExtent(const json& o, Vec3 offset, Quat turn, float& halfW, float& halfH) {
  if (const json* mr = ComponentOf(o, "MeshRenderer")) {
    Vec3 size = Vec(*mr, "Size", {1, 1, 1});
    for (int i = 0; i < 8; ++i) {
      // The three bits of i pick the signs: i = 5 gives +x, -y, +z. All eight corners are needed
      // because a turn can bring depth into the width.
      Vec3 corner{(i & 1) ? size.x : -size.x, (i & 2) ? size.y : -size.y, (i & 4) ? size.z : -size.z};
      Vec3 p = offset + turn * (corner * 0.5f);
      // This is the reach from the piece's origin, not half the mesh's width: a mesh 1 wide whose
      // centre lies 1 to the side gives 1.5.
      halfW = std::max(halfW, std::abs(p.x));
      halfH = std::max(halfH, std::abs(p.y));
    }
  }
  if (auto c = o.find("children"); c != o.end() && c->is_array())
    for (const json& child : *c)
      MeshExtent(child, offset + turn * Vec(child, "position", {}), turn * Quat::FromEuler(Vec(child, "rotation", {})),
                 halfW, halfH);
}

}  // namespace

std::vector<std::string> PuzzleListFromContent(std::string* error) {
  return ContentList<std::string>("Settings/PuzzleSettings", "_puzzles", error);
}

bool ReadPuzzleKey(const std::string& path, PuzzleKey& key, std::string* error) {
  json doc;
  if (!ReadContentJson(path, doc, error)) return false;
  // The key is cleared only once the file has been read; a failure further down leaves it partly
  // filled.
  key = PuzzleKey{};
  key.path = path;
  key.rootName = doc.value("name", "Object");
  const json* puzzle = ComponentOf(doc, "Puzzle");
  if (!puzzle || !puzzle->contains("_pieceList") || !(*puzzle)["_pieceList"].is_array()) {
    if (error) *error = path + ": the root has no Puzzle with a _pieceList";
    return false;
  }
  std::map<std::string, Placed> byId;
  Walk(doc, Placed{}, true, byId);
  const json& list = (*puzzle)["_pieceList"];
  std::vector<std::string> stuffIds;
  // All ids are gathered first, since a piece may rest on one that comes later in the list.
  for (const json& entry : list) stuffIds.push_back(IdField(entry, "Stuff"));
  for (size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    auto piece = byId.find(stuffIds[i]);
    const json* stuff = piece == byId.end() ? nullptr : ComponentOf(*piece->second.desc, "Stuff");
    if (!stuff) {
      if (error) *error = path + ": _pieceList[" + std::to_string(i) + "] names no piece with a Stuff";
      return false;
    }
    auto body = byId.find(IdField(*stuff, "_rigidbody"));
    auto model = byId.find(IdField(*stuff, "_model"));
    if (body == byId.end() || model == byId.end()) {
      if (error) *error = path + ": piece " + piece->second.path + " has no body or model";
      return false;
    }
    PieceKey k;
    k.name = piece->second.path;
    k.modelPath = model->second.path;
    k.position = body->second.position;
    k.angleZ = body->second.rotation.Euler().z;
    k.angleY = model->second.rotation.Euler().y;
    k.useRotationY = entry.value("UseRotationY", false);
    std::string fixture = IdField(entry, "SupportFixture");
    for (size_t j = 0; j < stuffIds.size() && !fixture.empty(); ++j)
      if (stuffIds[j] == fixture) k.fixture = static_cast<int>(j);
    k.halfWidth = k.halfHeight = 0;
    MeshExtent(*piece->second.desc, {}, Quat::Identity(), k.halfWidth, k.halfHeight);
    // Each entry either adds one piece or ends the read, so a piece's index equals its place in
    // the list, which `fixture` relies on.
    key.pieces.push_back(k);
  }
  return true;
}

std::vector<int> PuzzleKey::PlacementOrder() const {
  // Lower pieces first; a piece never comes before the piece it rests on.
  std::vector<int> order(pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return pieces[a].position.y - pieces[a].halfHeight < pieces[b].position.y - pieces[b].halfHeight;
  });
  std::vector<int> out;
  std::vector<bool> placed(pieces.size(), false);
  while (out.size() < order.size()) {
    bool progressed = false;
    // Each round starts again from the lowest piece, so one whose support has just been placed
    // goes ahead of higher ones. With bottoms 0.0, 0.5 and 0.2 and piece 0 resting on piece 1, the
    // result is 2, 1, 0.
    for (int i : order) {
      int f = pieces[i].fixture;
      if (placed[i] || (f >= 0 && !placed[f] && f != i)) continue;
      placed[i] = true;
      out.push_back(i);
      progressed = true;
      break;
    }
    if (!progressed) {  // a loop of fixtures: take the rest as they come
      for (int i : order)
        if (!placed[i]) placed[i] = true, out.push_back(i);
    }
  }
  return out;
}

}  // namespace autoplay
