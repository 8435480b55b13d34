#pragma once
// The content tool that renders every puzzle's icon from its authored pose: each template
// of the puzzle list is built in a scene of its own, framed by the bounds of its meshes,
// drawn offscreen and written as the PNG its Puzzle's _icon names, so the icon always
// shows the answer that Init records. A file whose bytes would not change is left alone.
//
// The pixels are the same on every run and machine: llvmpipe is pinned to one vector width
// (LP_NATIVE_VECTOR_WIDTH=128, set before the context is made unless the caller chose),
// the frame has a fixed size, camera, light and background, and the PNG encoder has no
// time stamps or options that vary.
#include <filesystem>
#include <string>
#include <vector>

namespace bake {

struct IconBakeResult {
  std::string puzzlePath;  // the template's resource path
  std::filesystem::path file;
  bool written = false;  // false: the file already held these bytes
};

class PuzzleIconBaker {
 public:
  static constexpr int kIconSize = 256;
  // Renders every icon of the puzzle list of the content root. False (with an error line
  // per failure) when a context cannot be made or a puzzle cannot be built or written;
  // the other icons are still baked.
  static bool BakeAll(std::vector<IconBakeResult>* results = nullptr);
};

}  // namespace bake
