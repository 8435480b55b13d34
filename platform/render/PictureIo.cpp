#include "platform/render/PictureIo.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include <fmt/format.h>
#include <spng.h>
#include <stb/stb_image_write.h>

#include "platform/core/FileIo.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {
// Frees the decoder context on every way out of DecodePng. Keep it a plain local: a copy would
// free the same context twice.
struct SpngCtx {
  spng_ctx* ctx = spng_ctx_new(0);
  ~SpngCtx() {
    if (ctx) spng_ctx_free(ctx);
  }
};

bool ReadFile(const std::filesystem::path& file, size_t limit, std::vector<uint8_t>& out, std::string* error) {
  // A regular file only, read no further than the limit: a named pipe would block, a link to
  // a device would not end.
  FileRead read = ReadRegularFile(file, limit);
  if (!read) {
    if (error) {
      const std::string prefix = file.string() + ": ";
      *error = read.fault == FileFault::Missing ? "file not found"
               : read.error.compare(0, prefix.size(), prefix) == 0 ? read.error.substr(prefix.size())
                                                                   : read.error;
    }
    return false;
  }
  out.assign(read.data.begin(), read.data.end());
  return true;
}
}  // namespace

std::shared_ptr<Picture> DecodePng(const uint8_t* data, size_t size, std::string* error, const PngLimits& limits,
                                   std::string name) {
  auto fail = [&](std::string why) -> std::shared_ptr<Picture> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (size > limits.maxFileBytes) return fail(fmt::format("{} bytes, more than the limit of {}", size, limits.maxFileBytes));
  SpngCtx s;
  if (!s.ctx) return fail("out of memory");
  // Refuse oversized pictures before any pixel memory is asked for.
  spng_set_image_limits(s.ctx, static_cast<uint32_t>(limits.maxWidth), static_cast<uint32_t>(limits.maxHeight));
  // Limits the memory a single chunk, and the cache of chunks, may take to the file limit.
  spng_set_chunk_limits(s.ctx, limits.maxFileBytes, limits.maxFileBytes);
  // A checksum mismatch is an error in critical and ancillary chunks alike.
  spng_set_crc_action(s.ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  if (int r = spng_set_png_buffer(s.ctx, data, size); r != 0) return fail(spng_strerror(r));
  spng_ihdr ihdr{};
  if (int r = spng_get_ihdr(s.ctx, &ihdr); r != 0) {
    // libspng reports a breach of its own or our dimension limits as one of these codes; they get
    // a message that states the limit instead of a general one.
    if (r == SPNG_EWIDTH || r == SPNG_EHEIGHT || r == SPNG_EUSER_WIDTH || r == SPNG_EUSER_HEIGHT)
      return fail(fmt::format("picture larger than the limit of {}x{}", limits.maxWidth, limits.maxHeight));
    return fail(fmt::format("not a readable PNG ({})", spng_strerror(r)));
  }
  if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > static_cast<uint32_t>(limits.maxWidth) ||
      ihdr.height > static_cast<uint32_t>(limits.maxHeight))
    return fail(fmt::format("picture is {}x{}, larger than the limit of {}x{}", ihdr.width, ihdr.height,
                            limits.maxWidth, limits.maxHeight));
  size_t out = 0;
  if (int r = spng_decoded_image_size(s.ctx, SPNG_FMT_RGBA8, &out); r != 0) return fail(spng_strerror(r));
  // With the default limits this buffer is at most 4096 x 4096 x 4 = 67108864 bytes.
  std::vector<uint8_t> px(out);
  // SPNG_DECODE_TRNS applies a tRNS chunk to the alpha channel; without it such a picture would
  // come out fully opaque, and IsOpaque would have it drawn without blending.
  if (int r = spng_decode_image(s.ctx, px.data(), px.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS); r != 0)
    return fail(fmt::format("corrupt PNG data ({})", spng_strerror(r)));
  return std::make_shared<Picture>(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), std::move(px),
                                   std::move(name));
}

// The picture is named after the file but has no source set, so it keeps its pixels until a caller
// calls SetSource and releases them.
std::shared_ptr<Picture> DecodePngFile(const std::filesystem::path& file, std::string* error, const PngLimits& limits) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(file, limits.maxFileBytes, bytes, error)) return nullptr;
  return DecodePng(bytes.data(), bytes.size(), error, limits, file.filename().string());
}

bool WritePng(const std::filesystem::path& file, const Picture& picture, std::string* error, bool opaque) {
  // The size is tested first, so a picture without area never reaches Pixels(), which may have to
  // decode a released one again.
  if (picture.Width() <= 0 || picture.Height() <= 0 ||
      picture.Pixels().size() != static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()) * 4) {
    if (error) *error = "the picture is empty";
    return false;
  }
  // A copy, because forcing the alpha to 255 must not alter the caller's picture.
  std::vector<uint8_t> px = picture.Pixels();
  if (opaque)
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  // The folder must be there already: a mistyped path is a mistake to report, not a
  // folder to make (anywhere up to the root).
  std::error_code ec;
  // A bare file name has no parent path and skips this check, so it is written to the working
  // directory.
  if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ec)) {
    if (error) *error = "there is no folder " + file.parent_path().string();
    return false;
  }
  // The last argument is the stride in bytes: rows are packed, 4 bytes a pixel.
  int ok = stbi_write_png(file.string().c_str(), picture.Width(), picture.Height(), 4, px.data(), picture.Width() * 4);
  if (!ok) {
    if (error) *error = "cannot write the file";
    return false;
  }
  return true;
}

namespace {
// quiet silences only a missing file; one that exists but does not decode is still reported.
std::shared_ptr<Picture> LoadPictureResource(const std::string& path, LoadContext& ctx, bool quiet) {
  auto file = Resources::FileFor(path, ".png");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (!quiet) ctx.Error("", "picture file not found");
    return nullptr;
  }
  std::string error;
  auto picture = DecodePngFile(file, &error);
  if (!picture) {
    ctx.Error("", error);
    return nullptr;
  }
  // Decoded once here so that a broken file is told with its field, then let go: pictures
  // of screens not shown yet cost nothing until a renderer asks for their pixels.
  picture->SetSource(file);
  // Works only after SetSource: without a source ReleasePixels refuses and the pixels stay in
  // memory.
  picture->ReleasePixels();
  return picture;
}

// Content validation reads .png files through this same loader.
[[maybe_unused]] const bool kRegistered = [] {
  Resources::RegisterLoader<Picture>(LoadPictureResource, ".png");
  return true;
}();
}  // namespace

}  // namespace platform
