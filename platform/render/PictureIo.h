#pragma once
// PNG in and out. Decoding goes through libspng with limits on the file size and the
// picture's dimensions, because a content folder given with --content is outside input;
// writing uses stb_image_write. The picture loader for Resources ("Path" → Path.png) is
// registered here; content validation reads .png files through it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Picture.h"

namespace platform {

struct PngLimits {
  int maxWidth = 4096;
  int maxHeight = 4096;
  size_t maxFileBytes = size_t{64} << 20;
};

// Null with a reason in `error` when the data is not a PNG within the limits.
std::shared_ptr<Picture> DecodePng(const uint8_t* data, size_t size, std::string* error, const PngLimits& limits = {},
                                   std::string name = {});
std::shared_ptr<Picture> DecodePngFile(const std::filesystem::path& file, std::string* error,
                                       const PngLimits& limits = {});
// Writes RGBA8 rows from the top into an existing folder. With `opaque` the alpha channel
// is written as 255.
bool WritePng(const std::filesystem::path& file, const Picture& picture, std::string* error, bool opaque = false);

}  // namespace platform
