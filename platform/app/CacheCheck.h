#pragma once
// Whether the caches can be written, decided before any GL context exists. The driver keeps
// its own shader cache next to ours and writes it through memory-mapped files: on a full
// file system a mapped page that cannot be backed ends the process with SIGBUS, with no
// word said. So the folders are tried first, by reserving room in them; a cache that cannot
// take it is not used (the driver's switched off through its environment), and that is
// said once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// Makes `dir` when missing and reserves `bytes` in a temporary file there (removed again).
// False with the reason when it is not a folder, cannot be made, or lacks the room (a full
// disk, a file size limit: SIGXFSZ is held off meanwhile).
bool FolderTakes(const std::filesystem::path& dir, uint64_t bytes, std::string* why);

// Room a cache must have to be used: the driver's index alone is over a megabyte.
inline constexpr uint64_t kCacheRoom = uint64_t{8} << 20;

// The driver's shader cache folder: $MESA_SHADER_CACHE_DIR, else $XDG_CACHE_HOME/mesa_shader_cache,
// else ~/.cache/mesa_shader_cache; empty without a home.
std::filesystem::path DriverCacheDir();

struct CachePlan {
  std::filesystem::path programs;  // where linked programs are kept; empty: nowhere
  bool driverCacheOff = false;     // the driver's shader cache was switched off here
  std::string said;                // the one line said about it, empty when all is well
};

using FolderProbe = std::function<bool(const std::filesystem::path&, uint64_t, std::string*)>;

// Tries `programs` and the driver's cache folder with `probe`, switches the driver's cache
// off ($MESA_SHADER_CACHE_DISABLE) when its folder fails, and logs one warning for all.
CachePlan PrepareCaches(const std::filesystem::path& programs, const FolderProbe& probe = FolderTakes);

}  // namespace platform
