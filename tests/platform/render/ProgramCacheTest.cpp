// The program cache between runs: whatever stands in place of an entry (a folder, a named
// pipe, a link to an endless device, a huge file, garbage) is skipped without blocking or
// reading it whole, said with its path, and replaced by a good entry.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileFaults.h"
#include "support/LogCapture.h"
#include "support/TempFiles.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace render_test {
namespace {

using testsupport::FileFaultKind;

class ProgramCacheTest : public OffscreenTest {};

std::vector<std::filesystem::path> Entries(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".bin") out.push_back(e.path());
  return out;
}

TEST_F(ProgramCacheTest, AnEntryThatIsNotAGoodFileIsSkippedAndReplaced) {
  testsupport::TempDir dir;
  GlRenderer::Options options = kLean;
  options.programCache = dir.Path() / "programs";
  std::string error;
  {
    auto first = GlRenderer::Create(options, &error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(first->ProgramsFromCache(), 0);
  }
  const auto entries = Entries(options.programCache);
  ASSERT_EQ(entries.size(), 2u) << "the UI's two programs";
  {
    auto again = GlRenderer::Create(options, &error);
    ASSERT_NE(again, nullptr) << error;
    ASSERT_EQ(again->ProgramsFromCache(), 2) << "the cache works to begin with";
  }
  struct Case {
    FileFaultKind kind;
    bool said;  // garbage is a stale entry as any other: compiled again without a word
  } cases[] = {{FileFaultKind::Folder, true},     {FileFaultKind::Fifo, true}, {FileFaultKind::DeviceLink, true},
               {FileFaultKind::Huge, true},       {FileFaultKind::Empty, false},
               {FileFaultKind::Garbage, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::FileFaultName(c.kind));
    for (const auto& e : entries) testsupport::PlantFileFault(e, c.kind, uintmax_t{1} << 30);
    {
      poise_test::LogRecorder log;
      auto hostile = GlRenderer::Create(options, &error);
      ASSERT_NE(hostile, nullptr) << error;
      EXPECT_EQ(hostile->ProgramsFromCache(), 0);
      for (const auto& e : entries)
        EXPECT_EQ(log.CountContaining("[ProgramCache] skipped " + e.string()), c.said ? 1 : 0) << e;
    }
    for (const auto& e : entries) EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(e))) << e;
    auto mended = GlRenderer::Create(options, &error);
    ASSERT_NE(mended, nullptr) << error;
    EXPECT_EQ(mended->ProgramsFromCache(), 2) << "the entries were written again";
  }
  context->MakeCurrent();
}

}  // namespace
}  // namespace render_test
