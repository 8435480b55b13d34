#pragma once
// Whether a frame would look the same as the one last presented. The key is the frame's
// draw lists themselves, flattened: screen size, camera, light, every mesh with its
// placement, colour and picture, every UI quad, and the font's atlas pages by version.
// Two frames with equal keys give the same pixels, so the second is neither drawn nor
// swapped.
//
// Why the draw lists and not a change counter bumped by nodes, UI and camera: the game
// and its content set plain fields (a UiText's Text, an image's Color, a camera's
// BackgroundColor) with no setter to bump anything, and a component that forgot to say
// "I changed" would leave a stale picture on screen. The lists are built each frame
// anyway for drawing, so comparing them catches every change that reaches the pixels,
// whoever made it, and nothing that does not (a routine that sets a value to what it
// was). They are compared whole rather than hashed, so no two different frames can ever
// pass for one; a lobby's key is a few kilobytes. The meshes and pictures of the last
// key are held, so that their addresses cannot be reused by new ones meanwhile.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct SceneDrawList;
struct UiDrawList;

class FrameKey {
 public:
  void Build(const SceneDrawList& scene, const UiDrawList& ui, int width, int height);
  // The held pointers are among the words, so the words alone decide.
  bool operator==(const FrameKey& o) const { return _words == o._words; }
  bool Empty() const { return _words.empty(); }
  void Clear() {
    _words.clear();
    _held.clear();
  }
  void Swap(FrameKey& o) {
    _words.swap(o._words);
    _held.swap(o._held);
  }

 private:
  void Add(const void* p);
  void Add(const float* f, int n);
  void Add(uint64_t v);

  std::vector<uint32_t> _words;
  std::vector<std::shared_ptr<const void>> _held;
};

}  // namespace platform
