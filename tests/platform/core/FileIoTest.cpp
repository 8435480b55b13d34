/*
 * Checks the file helpers that read, open and atomically replace files, with the stress on what
 * stands in their way: folders, pipes, devices, oversized files, a path below a file and a full
 * disk. Each test works in a temporary folder of its own and plants the obstacles there. Results
 * carry a fault kind for the code and an error text for people, and the tests check both. Several
 * cases would hang rather than fail if a helper opened a pipe in the ordinary blocking way.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/FileIo.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempFiles.h"

using namespace platform;
using testsupport::FileFaultKind;

namespace {

// Every hostile entry is refused with a line naming the file, and none blocks or reads more
// than the bound (a FIFO would hang here, /dev/zero would not end).
TEST(FileIoTest, ReadRegularFileRefusesWhatIsNotAFileOfASaneSize) {
  testsupport::TempDir dir;
  struct Case {
    // The fault is the coarse kind callers can branch on: three different entries share
    // NotRegular. Only the text tells a folder from a pipe or a device.
    FileFaultKind kind;
    FileFault fault;
    const char* says;
  } cases[] = {
      {FileFaultKind::Folder, FileFault::NotRegular, "a folder"},
      {FileFaultKind::Fifo, FileFault::NotRegular, "a named pipe"},
      {FileFaultKind::DeviceLink, FileFault::NotRegular, "a device"},
      {FileFaultKind::Huge, FileFault::TooLarge, "more than the 4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::FileFaultName(c.kind));
    const auto file = dir.Path() / (std::string("entry-") + testsupport::FileFaultName(c.kind));
    testsupport::PlantFileFault(file, c.kind);
    FileRead r = ReadRegularFile(file, 4096);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    EXPECT_TRUE(r.data.empty());
  }
  FileRead missing = ReadRegularFile(dir.Path() / "none", 10);
  EXPECT_EQ(missing.fault, FileFault::Missing);
  // This path runs through something that is not a folder. For a reader that counts as missing,
  // the same as a name that does not exist.
  FileRead belowAFile = ReadRegularFile(testsupport::UnwritableFolder(dir.Path()) / "x", 10);
  EXPECT_EQ(belowAFile.fault, FileFault::Missing);
}

TEST(FileIoTest, ReadRegularFileReadsUpToTheBoundExactly) {
  testsupport::TempDir dir;
  const std::string bytes(5000, 'q');
  const auto file = dir.Write("f.bin", bytes);
  // The bound is inclusive: a file of 5000 bytes is read with a bound of 5000 and refused with
  // 4999.
  for (uint64_t bound : {5000ull, 5001ull, 1ull << 20}) {
    FileRead r = ReadRegularFile(file, bound);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.data, bytes);
  }
  FileRead over = ReadRegularFile(file, 4999);
  EXPECT_EQ(over.fault, FileFault::TooLarge);
  EXPECT_NE(over.error.find("5000 bytes"), std::string::npos) << over.error;
  const auto empty = dir.Write("empty", "");
  FileRead e = ReadRegularFile(empty, 0);
  // No data is a valid result, so success has to be read from the result itself and not from
  // whether `data` holds anything.
  EXPECT_TRUE(e) << e.error;
  EXPECT_TRUE(e.data.empty());
}

TEST(FileIoTest, OpenRegularFileForAppendingRefusesPipesAndFoldersWithoutBlocking) {
  testsupport::TempDir dir;
  for (FileFaultKind kind : {FileFaultKind::Folder, FileFaultKind::Fifo}) {
    SCOPED_TRACE(testsupport::FileFaultName(kind));
    const auto file = dir.Path() / testsupport::FileFaultName(kind);
    testsupport::PlantFileFault(file, kind);
    // Opening a pipe for writing waits for a reader unless O_NONBLOCK is set, and here there is
    // none. O_CREAT makes no difference, as the entry already exists.
    FileOpen o = OpenRegularFile(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
    EXPECT_FALSE(o);
    EXPECT_EQ(o.fault, FileFault::NotRegular);
    EXPECT_NE(o.error.find(file.string()), std::string::npos) << o.error;
  }
  // A pipe someone reads opens at once when writing; it is still refused.
  const auto fifo = dir.Path() / "read-fifo";
  testsupport::PlantFileFault(fifo, FileFaultKind::Fifo);
  // A read end opened with O_NONBLOCK returns at once, even with no writer. With it in place the
  // open for writing can succeed, so the refusal has to come from looking at what was opened and
  // not from a failed open.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FileOpen o = OpenRegularFile(fifo, O_WRONLY | O_APPEND | O_CREAT, 0600);
  ::close(reader);
  EXPECT_EQ(o.fault, FileFault::NotRegular);
  EXPECT_NE(o.error.find("a named pipe"), std::string::npos) << o.error;
  // A device is taken only when asked for.
  EXPECT_FALSE(OpenRegularFile("/dev/null", O_WRONLY));
  // The last argument permits devices. On success the descriptor belongs to the caller, who has to
  // close it.
  FileOpen dev = OpenRegularFile("/dev/null", O_WRONLY, 0600, true);
  ASSERT_TRUE(dev) << dev.error;
  ::close(dev.fd);
  // A new file gets the mode asked for.
  const auto fresh = dir.Path() / "fresh.log";
  FileOpen f = OpenRegularFile(fresh, O_WRONLY | O_APPEND | O_CREAT, 0600);
  ASSERT_TRUE(f) << f.error;
  // The descriptor handed out must be a blocking one. A leftover O_NONBLOCK would change how later
  // writes behave for a caller who did not ask for it.
  EXPECT_EQ(::fcntl(f.fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(f.fd);
  // The mask keeps the nine permission bits and drops the set-id and sticky ones from the
  // comparison.
  EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(FileIoTest, WriteFileAtomicReplacesWholeAndLeavesNoTemporary) {
  testsupport::TempDir dir;
  const auto file = dir.Path() / "state.json";
  ASSERT_TRUE(WriteFileAtomic(file, "first", 0600));
  // The second write has to give the new text and keep the mode, though the file is already there.
  ASSERT_TRUE(WriteFileAtomic(file, "second, longer", 0600));
  EXPECT_EQ(testsupport::ReadFile(file), "second, longer");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A pipe in the way is replaced, not written into (which would block).
  const auto piped = dir.Path() / "piped.bin";
  testsupport::PlantFileFault(piped, FileFaultKind::Fifo);
  ASSERT_TRUE(WriteFileAtomic(piped, "data"));
  EXPECT_TRUE(std::filesystem::is_regular_file(piped));
  size_t entries = 0;
  // Regular files are counted: state.json and piped.bin make two. A temporary left behind would be
  // a third.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 2u);
}

TEST(FileIoTest, WriteFileAtomicFailsCleanlyAndKeepsTheOldFile) {
  testsupport::TempDir dir;
  // A folder in the way, a folder below a file (root cannot write there either).
  const auto folder = dir.Path() / "is-a-folder";
  testsupport::PlantFileFault(folder, FileFaultKind::Folder);
  FileWrite w = WriteFileAtomic(folder, "x");
  EXPECT_EQ(w.fault, FileFault::NotRegular);
  EXPECT_NE(w.error.find(folder.string()), std::string::npos) << w.error;
  // The same kind of path that a read reports as Missing is Unwritable for a write.
  FileWrite below = WriteFileAtomic(testsupport::UnwritableFolder(dir.Path()) / "f", "x");
  EXPECT_EQ(below.fault, FileFault::Unwritable);
  EXPECT_FALSE(below.error.empty());

  // A full disk: writing stops after 64 bytes. The old contents stay, no temporary is left.
  const auto file = dir.Path() / "kept.json";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  // The write of 1000 bytes runs under a limit of 64. The callback reports through its return
  // value, 0 for the expected fault and text and 1 for anything else, and that value is what is
  // checked outside.
  const int status = testsupport::RunWithFileSizeLimit(64, [&] {
    FileWrite full = WriteFileAtomic(file, std::string(1000, 'n'));
    return full.fault == FileFault::Unwritable && full.error.find("writing failed") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testsupport::ReadFile(file), "old");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.is_regular_file() ? 1 : 0;
  // The folder planted above is not a regular file and does not count.
  EXPECT_EQ(entries, 2u);  // kept.json and the blocker of UnwritableFolder
}

}  // namespace
