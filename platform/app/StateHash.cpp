/*
 * Serialises a scene into StateBytes and digests the result with SHA-256. AppendSceneState walks
 * the object tree first, then lays out the UI and appends its elements in the order the layout
 * returns. Counts and marker words go in with the values, so that optional or nested parts cannot
 * be mistaken for one another. Any change to what is appended, or to its order, changes every
 * hash.
 */
#include "platform/app/StateHash.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace platform {

StateBytes& StateBytes::U64(uint64_t v) {
  char b[8];
  // Shifting instead of copying memory gives the same bytes on any machine: 0x0102 becomes 02 01
  // and six zeros.
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  _bytes.append(b, 8);
  return *this;
}

StateBytes& StateBytes::Text(std::string_view text) {
  U64(text.size());
  _bytes.append(text.data(), text.size());
  return *this;
}

StateBytes& StateBytes::Flag(bool v) {
  _bytes.push_back(v ? '\1' : '\0');
  return *this;
}

StateBytes& StateBytes::F32(float v) {
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  // The four bytes of the float are widened to eight. Working on bits, 0.0 and -0.0 hash
  // differently.
  return U64(bits);
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    Log::Error("[StateHash] the SHA-256 digest could not be computed");
    return {};
  }
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: the byte 0xAF gives "af".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

namespace {

void AppendObject(const SceneObject& object, StateBytes& out) {
  const SceneNode& node = object.Node();
  out.Text(object.Name()).Flag(object.ActiveSelf()).I64(object.Layer());
  out.V3(node.LocalPosition()).Q(node.LocalRotation()).V3(node.LocalScale());
  // The marker word tells an object with a body from one without, whose child count would follow
  // directly. World position and rotation are added because the node's own values above are
  // relative to its parent.
  if (const PhysicsBody* body = object.GetComponent<PhysicsBody>()) {
    out.Text("body").V3(node.Position()).Q(node.Rotation()).V3(body->Velocity()).V3(body->AngularVelocity());
    out.Flag(body->IsKinematic()).Flag(body->IsSleeping());
  }
  // Parents come before children, and the count fixes where each family ends: a child and a
  // grandchild differ from two children.
  out.U64(node.Children().size());
  for (const SceneNode* child : node.Children()) AppendObject(child->Object(), out);
}

void AppendElement(const UiElement& e, StateBytes& out) {
  out.Text(e.object->Name()).Flag(e.dimmed);
  if (e.rect && e.ownRect) {
    const ScreenRect& r = e.rect->OnScreen();
    out.V2(r.min).V2(r.max);
  }
  if (const UiText* text = e.object->GetComponent<UiText>()) out.Text("text").Text(text->Text).C(text->Tint).F32(text->FontSize);
  if (const UiImage* image = e.object->GetComponent<UiImage>()) {
    out.Text("image").C(image->Tint);
    if (image->Image) out.Text(image->Image->Name()).Text(image->Image->Source().string());
  }
  if (const UiButton* button = e.object->GetComponent<UiButton>()) out.Text("button").Flag(button->Interactable());
}

}  // namespace

void AppendSceneState(Scene& scene, UiLayout& layout, Vec2 screenPixels, StateBytes& out) {
  const std::vector<SceneObject*> roots = scene.Roots();
  out.U64(roots.size());
  for (const SceneObject* root : roots) AppendObject(*root, out);
  std::vector<UiElement> order;
  // The layout runs here, before the elements are read, so the rectangles belong to this scene and
  // screen size.
  layout.Run(scene, screenPixels, &order);
  out.Text("ui").U64(order.size());
  for (const UiElement& e : order) AppendElement(e, out);
}

// Leaves out the clock that ReplaySession::AttemptEnded appends, so the two digests differ for the
// same scene and game state.
std::string RunStateHash(Scene& scene, UiLayout& layout, Vec2 screenPixels, std::string_view extra) {
  StateBytes bytes;
  AppendSceneState(scene, layout, screenPixels, bytes);
  bytes.Text(extra);
  return Sha256Hex(bytes.Bytes());
}

}  // namespace platform
