/*
 * Loads a versioned JSON state file and gets an unusable one out of the way. ReadStateFile reports
 * its outcome through the returned struct instead of throwing on bad JSON; its problem text can be
 * handed to SetAsideUnsound, which takes a free name from AsideName and renames the file to it.
 */
#include "util/StateFile.h"

#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/FileIo.h"
#include "platform/core/Log.h"

namespace Quarvendo::Util {

StateFileRead ReadStateFile(const std::filesystem::path& file, std::size_t maxBytes, long long version) {
  StateFileRead out;
  platform::FileRead read = platform::ReadRegularFile(file, maxBytes);
  // A missing file is no problem: found stays false and problem stays empty, so an empty problem
  // alone doesn't mean doc was filled.
  if (read.fault == platform::FileFault::Missing) return out;
  out.found = true;
  if (!read) {
    out.problem = read.error;
    return out;
  }
  // With exceptions off, malformed text yields a discarded value, which must be ruled out before
  // the version lookup.
  nlohmann::json j = nlohmann::json::parse(read.data, nullptr, false);
  if (j.is_discarded()) {
    out.problem = read.data.empty() ? "empty" : "not JSON (cut short or damaged)";
  } else if (!j.is_object() || !j.contains("version") || !j["version"].is_number_integer()) {
    out.problem = "no version";
  } else if (j["version"].get<long long>() != version) {
    out.problem = fmt::format("version {}, this game reads version {}", j["version"].dump(), version);
  } else {
    out.doc = std::move(j);
  }
  return out;
}

std::filesystem::path AsideName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path aside = file;
  aside += std::string(".bad-") + stamp;
  std::error_code ec;
  // symlink_status doesn't follow links, so even a dangling link counts as taken. The first clash
  // adds "-2" after the stamp, the next "-3".
  for (int n = 2; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n) {
    aside = file;
    aside += fmt::format(".bad-{}-{}", stamp, n);
  }
  return aside;
}

bool SetAsideUnsound(const std::filesystem::path& file, const std::string& problem, std::string_view tag,
                     std::string_view keptInstead) {
  const std::filesystem::path aside = AsideName(file);
  std::error_code ec;
  // The target is in the same directory, so the contents aren't copied.
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    platform::Log::Warningf("{} {}: {}; it could not be moved aside ({}), so {}", tag, file.string(), problem,
                            ec.message(), keptInstead);
    return false;
  }
  platform::Log::Warningf("{} {}: {}; moved aside to {}, playing on with what could be kept", tag, file.string(),
                          problem, aside.filename().string());
  return true;
}

}  // namespace Quarvendo::Util
