#pragma once
// The crash-report service: a local log of the errors a run met, appended to
// "crash-report.log" in the state directory, plus the stack trace of a fatal signal.
// Each run's section starts with a header naming the app, its version, when the run
// started and its process id; a run that meets no error and does not crash adds nothing.
// Writing it never stops the game: the first failure is said once on stderr.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::services {

class ICrashReport {
 public:
  virtual ~ICrashReport() = default;
  // Appends one record (a newline is added when the text does not end with one).
  virtual void Log(std::string_view line) = 0;
  // From now on a fatal signal leaves its stack trace in the same log.
  virtual void CatchFatalSignals() = 0;
};

class FileCrashReport final : public ICrashReport {
 public:
  // An empty path means "crash-report.log" in StateDirectory(), found when first needed.
  explicit FileCrashReport(std::filesystem::path file = {});
  ~FileCrashReport() override;
  FileCrashReport(const FileCrashReport&) = delete;
  FileCrashReport& operator=(const FileCrashReport&) = delete;

  void Log(std::string_view line) override;
  void CatchFatalSignals() override;

  // The file written to (empty until known).
  const std::filesystem::path& File() const { return _file; }
  static std::filesystem::path DefaultFile();
  // "=== <name> <version>, run started <UTC time>, pid <pid> ===\n"
  static std::string RunHeader();

 private:
  bool Open();
  bool WriteAll(const std::string& text);
  void ReportFailure(const std::string& why);

  std::filesystem::path _file;
  int _fd = -1;
  bool _failureReported = false;
  bool _headerWritten = false;
  bool _signalsHere = false;  // the fatal-signal handlers write to this report's file
};

}  // namespace platform::services
