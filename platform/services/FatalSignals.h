#pragma once
// Last words of a dying process: on SIGSEGV, SIGABRT, SIGFPE, SIGBUS or SIGILL a stack
// trace is appended to a file opened beforehand, from an alternate signal stack (so a stack
// overflow can still be reported), and the process then dies as it would have without us:
// the previous handler (or the default action) gets the signal.
#include <filesystem>
#include <string>

namespace platform::services {

// Opens `file` for appending (a regular file only, checked without blocking) and installs the
// handlers; installing again only moves the report to the new file. False, with the reason,
// when the file cannot be opened: the traces then go to stderr (or on to the file given
// before). A `runHeader` (up to 255 bytes) is written before the trace unless
// FatalSignalsRunHeaderWritten says the file has this run's header already.
bool InstallFatalSignalHandlers(const std::filesystem::path& file, std::string* why = nullptr,
                                const std::string& runHeader = {});
// The handlers, writing to stderr: the first thing a program does, before it knows where its
// crash report is; InstallFatalSignalHandlers moves them to the file.
void InstallFatalSignalHandlersOnStderr();
void FatalSignalsRunHeaderWritten();
// Restores the handlers found at installation and closes the file.
void UninstallFatalSignalHandlers();
bool FatalSignalHandlersInstalled();

}  // namespace platform::services
