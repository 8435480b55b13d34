#pragma once
// The analytics SDK, local only: initialising opens an event file beside the crash log
// ("analytics-events.jsonl", one JSON object per line) and records the start of the run.
// POISE_NO_ANALYTICS=1 turns it off: nothing is written. Nothing is ever sent anywhere.
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform::services {

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  // One event with fields of its own (an object), once initialised; nothing otherwise.
  virtual void RecordEvent(const std::string& /*event*/, const nlohmann::json& /*fields*/) {}
};

class LocalAnalytics final : public IAnalytics {
 public:
  // An empty path means "analytics-events.jsonl" in StateDirectory().
  explicit LocalAnalytics(std::filesystem::path file = {});
  ~LocalAnalytics() override;
  LocalAnalytics(const LocalAnalytics&) = delete;
  LocalAnalytics& operator=(const LocalAnalytics&) = delete;

  void Initialize() override;
  bool IsInitialized() const override { return _file != nullptr; }
  // Appends one event record: {"event": name, "time": ISO 8601 UTC, ...}.
  void Record(const std::string& event);
  // The same with the event's own fields after the common ones.
  void RecordEvent(const std::string& event, const nlohmann::json& fields) override;
  const std::filesystem::path& File() const { return _path; }
  static bool TurnedOff();

 private:
  std::filesystem::path _path;
  std::FILE* _file = nullptr;
};

}  // namespace platform::services
