// Linked GPU programs kept between runs (see ProgramCache in GlInternal.h).
#include <cstdint>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/render/GlInternal.h"

namespace platform::gl {

namespace {
constexpr char kMagic[] = "gl-program-binary 1\n";
// A linked program is tens to hundreds of kilobytes; anything near this is not one of ours.
constexpr uint64_t kMaxEntryBytes = uint64_t{16} << 20;

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
bool GetU32(const std::string& in, size_t& at, uint32_t& v) {
  if (at + 4 > in.size()) return false;
  v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += 4;
  return true;
}
}  // namespace

std::filesystem::path ProgramCache::FileFor(const std::string& name, const std::string& key) const {
  return dir / fmt::format("{}-{:016x}.bin", name, Fnv1a(key));
}

bool ProgramCache::Load(Program& p, const std::string& name, const std::string& key) {
  if (dir.empty()) return false;
  // Only a regular file of a sane size: a folder, a named pipe or a link to a device in its
  // place is skipped (and replaced by Store), never read.
  FileRead read = ReadRegularFile(FileFor(name, key), kMaxEntryBytes);
  if (!read) {
    if (read.fault != FileFault::Missing) Log::Warningf("[ProgramCache] skipped {}", read.error);
    return false;
  }
  const std::string& data = read.data;
  const std::string magic(kMagic);
  size_t at = magic.size();
  uint32_t keySize = 0, format = 0, size = 0;
  // The whole key must match: a hash names the file, it does not vouch for it.
  if (data.compare(0, magic.size(), magic) != 0 || !GetU32(data, at, keySize) || at + keySize > data.size() ||
      data.compare(at, keySize, key) != 0)
    return false;
  at += keySize;
  if (!GetU32(data, at, format) || !GetU32(data, at, size) || at + size != data.size() || size == 0) return false;
  GLuint id = glCreateProgram();
  glProgramBinary(id, format, data.data() + at, static_cast<GLsizei>(size));
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    // Another driver or version since it was stored: compile afresh, which rewrites it.
    glDeleteProgram(id);
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
  }
  p.id = id;
  ++loaded;
  return true;
}

void ProgramCache::Store(const Program& p, const std::string& name, const std::string& key) {
  if (dir.empty() || !p.id) return;
  GLint length = 0;
  glGetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> binary(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(p.id, length, &got, &format, binary.data());
  if (got <= 0 || glGetError() != GL_NO_ERROR) return;
  std::string out(kMagic);
  PutU32(out, static_cast<uint32_t>(key.size()));
  out += key;
  PutU32(out, static_cast<uint32_t>(format));
  PutU32(out, static_cast<uint32_t>(got));
  out.append(binary.data(), static_cast<size_t>(got));
  // A cache is a convenience: when it cannot be written the next start compiles again.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto file = FileFor(name, key);
  // Our own entry's name in our own folder: whatever stands there that is not a file goes.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(file, ec))) std::filesystem::remove_all(file, ec);
  // Whole or not at all, for a run reading it meanwhile.
  if (WriteFileAtomic(file, out, 0644)) ++stored;
}

}  // namespace platform::gl
