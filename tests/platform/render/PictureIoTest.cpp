/*
 * Checks PNG files from the codec upwards: writing and decoding, then loading by resource path,
 * then picture fields in built objects and the content validator. Each test works in its own
 * TempContent folder, filled with generated pictures and deliberately broken files. The levels
 * fail differently: decoding returns null with a reason, while Picture::Load and an authored field
 * give the placeholder and log an error, which LogRecorder collects for the checks.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/ContentValidator.h"
#include "platform/app/Engine.h"
#include "platform/render/PictureIo.h"
#include "platform/resources/Fields.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/ui/UiImage.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Red grows with x and green with y, so swapped or mirrored axes change the pixels, and alpha
// alternates between 128 and 255 so that losing it shows too. Both sizes must be at least 2,
// because w - 1 and h - 1 are divisors.
Picture Gradient(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = 77;
      p[3] = static_cast<uint8_t>(x % 2 ? 255 : 128);
    }
  return Picture(w, h, std::move(px));
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both texts must be in the same error line; finding them in two separate lines does not count.
bool AnyLineHas(const poise_test::LogRecorder& log, const std::string& a, const std::string& b) {
  for (auto& l : log.Errors())
    if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
  return false;
}

TEST(PictureIoTest, WrittenPngDecodesToTheSamePixels) {
  poise_test::TempContent content;
  Picture p = Gradient(37, 21);
  std::string error;
  ASSERT_TRUE(WritePng(content.Root() / "g.png", p, &error)) << error;
  auto back = DecodePngFile(content.Root() / "g.png", &error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->Width(), 37);
  EXPECT_EQ(back->Height(), 21);
  EXPECT_EQ(back->Pixels(), p.Pixels());
  EXPECT_EQ(back->PixelAt(36, 0)[0], 255) << "rows from the top";
  // With the last argument set, alpha is not kept: this pixel has 128 in the source and must come
  // back as 255.
  ASSERT_TRUE(WritePng(content.Root() / "opaque.png", p, &error, true));
  EXPECT_EQ(DecodePngFile(content.Root() / "opaque.png", &error)->PixelAt(0, 0)[3], 255);
  // Into a folder that is not there: an error, and no folder made.
  EXPECT_FALSE(WritePng(content.Root() / "missing/deeper/g.png", p, &error));
  EXPECT_EQ(error, "there is no folder " + (content.Root() / "missing/deeper").string());
  EXPECT_FALSE(std::filesystem::exists(content.Root() / "missing"));
}

TEST(PictureIoTest, BadFilesAreRefusedWithAReason) {
  poise_test::TempContent content;
  std::string good;
  {
    std::string error;
    ASSERT_TRUE(WritePng(content.Root() / "ok.png", Gradient(64, 32), &error));
    good = ReadBytes(content.Root() / "ok.png");
  }
  struct Case {
    const char* name;
    std::string bytes;
    PngLimits limits;
    const char* reason;
  };
  std::string flipped = good;
  // XOR with a mask that is not zero changes the byte whatever it was, and the length stays the
  // same, so this case differs from the truncated one.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
  // The last two rows use the intact file, so only the limits can refuse it: it is 64 pixels wide
  // against 32, and far more than 16 bytes long. For damaged data the expected reason is just
  // "PNG", as the decoder may notice the damage at different stages.
  const Case cases[] = {
      {"not a PNG", "hello, world", {}, "not a readable PNG"},
      {"empty", "", {}, "not a readable PNG"},
      {"truncated", good.substr(0, 60), {}, "PNG"},
      {"corrupt data", flipped, {}, "PNG"},
      {"wider than the limit", good, {32, 4096, 1 << 20}, "larger than the limit"},
      {"file bigger than the limit", good, {4096, 4096, 16}, "more than the limit"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto pic = DecodePng(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &error, c.limits);
    EXPECT_EQ(pic, nullptr) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  EXPECT_EQ(DecodePngFile(content.Root() / "missing.png", &error), nullptr);
  EXPECT_EQ(error, "file not found");
}

TEST(PictureIoTest, ResourcesLoadPicturesAndABrokenOneShowsThePlaceholder) {
  poise_test::TempContent content;
  std::string error;
  std::filesystem::create_directories(content.Root() / "UI");
  ASSERT_TRUE(WritePng(content.Root() / "UI/Icon.png", Gradient(8, 8), &error));
  // Starts with the real PNG signature, so a check of the first bytes alone would accept it; the
  // refusal has to come from what follows.
  content.Write("UI/Broken.png", "\x89PNG\r\n\x1a\n not really");
  poise_test::LogRecorder log;

  auto icon = Resources::Load<Picture>("UI/Icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 8);
  // Compares pointers: the second load must give the same object, not an equal copy.
  EXPECT_EQ(Picture::Load("UI/Icon"), icon) << "cached";
  EXPECT_TRUE(log.Errors().empty());

  EXPECT_TRUE(Picture::Load("UI/Broken")->IsPlaceholder());
  EXPECT_TRUE(AnyLineHas(log, "UI/Broken.png", "not a readable PNG")) << "the line names the file";
  // Emptied so that the next check sees only what the following load logs.
  log.Clear();
  EXPECT_TRUE(Picture::Load("UI/Nothing")->IsPlaceholder());
  EXPECT_TRUE(AnyLineHas(log, "UI/Nothing.png", "not found"));

  // An authored picture field that does not load shows the placeholder.
  Engine engine;
  LoadContext ctx("Scene.json");
  auto doc = nlohmann::json::parse(R"({"name": "I", "components": [
      {"type": "UiImage", "Image": "UI/Nothing"}]})");
  SceneObject* o = BuildObject(engine.ActiveScene(), doc, ctx, nullptr, "root");
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->GetComponent<UiImage>()->Image, nullptr);
  EXPECT_TRUE(o->GetComponent<UiImage>()->Image->IsPlaceholder());
  // The earlier load already logged UI/Nothing.png and the log was not cleared since, so it is the
  // name Scene.json that ties this line to the field.
  EXPECT_TRUE(AnyLineHas(log, "Scene.json", "UI/Nothing")) << "the field's error names the path";
}

TEST(PictureIoTest, ValidatorReportsBrokenPicturesWithTheirFile) {
  poise_test::TempContent content;
  content.Write("scenes.json", R"({ "scenes": ["S"] })");
  content.Write("S.json", R"({"objects": [{"name": "a", "components": [{"type": "UiImage", "Image": "Good"}]},
                                          {"name": "b", "components": [{"type": "UiImage", "Image": "Pics/Bad"}]}]})");
  std::string error;
  ASSERT_TRUE(WritePng(content.Root() / "Good.png", Gradient(4, 4), &error));
  ASSERT_TRUE(WritePng(content.Root() / "Unused.png", Gradient(4, 4), &error));
  content.Write("Pics/Bad.png", "garbage");
  poise_test::LogRecorder log;
  auto errors = ContentValidator::ValidateAll({});
  std::vector<std::string> lines;
  for (const auto& e : errors) lines.push_back(e.Line());
  // Asserted before the lines are indexed. Three are due: the broken file itself, the field in
  // S.json that refers to it, and the picture nobody uses. Good.png is valid and used, so it gives
  // none. The checks below rely on the order of the errors as well.
  ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("Pics/Bad.png: (file): "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("S.json: objects[1].components[0].Image: the resource at \"Pics/Bad\" does not load as Picture"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("Unused.png: (file): nothing loads this file"), std::string::npos) << lines[2];
}

}  // namespace
