// Replays and the state hash, in the engine: a replay file says what is wrong with it (its
// file and field) instead of playing half of it; a recorded run played into a fresh engine
// meets the same input at the same input step, with the same frame times, and ends its
// attempt with the same hash; the hash tells states apart by value only.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/app/ReplaySession.h"
#include "platform/app/StateHash.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/Keys.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/LogCapture.h"
#include "support/TempFiles.h"
#include "support/UiTree.h"

using namespace platform;

namespace {

ReplayEvent TouchAt(TouchEvent::Kind kind, int finger, Vec2 p) {
  ReplayEvent e;
  e.type = ReplayEvent::Type::Touch;
  e.touch = {kind, finger, p};
  return e;
}

// For the events that carry a single number, such as DeltaTime, Dpi and Turn; the other fields
// keep their defaults.
ReplayEvent Value(ReplayEvent::Type type, float v) {
  ReplayEvent e;
  e.type = type;
  e.value = v;
  return e;
}

// A recording with every kind of event, as a writer leaves it.
ReplayData Sample(std::vector<ReplayFrame>* framesOut = nullptr) {
  ReplayEvent key;
  key.type = ReplayEvent::Type::Key;
  key.key = Key::Escape;
  ReplayEvent pause;
  pause.type = ReplayEvent::Type::Pause;
  pause.paused = true;
  ReplayEvent screen;
  screen.type = ReplayEvent::Type::Screen;
  screen.width = 720;
  screen.height = 1280;
  // Frame indices rise and may leave gaps: 0, 3, 4, 200. Frames without events have no record, and
  // a record without events is refused when read.
  std::vector<ReplayFrame> frames = {
      {0, {Value(ReplayEvent::Type::DeltaTime, 1 / 60.0f), screen, Value(ReplayEvent::Type::Dpi, 0)}},
      {3, {TouchAt(TouchEvent::Kind::Down, 0, {10.5f, 20.25f}), TouchAt(TouchEvent::Kind::Down, -7, {1, 2})}},
      {4, {TouchAt(TouchEvent::Kind::Move, 0, {11, 21}), Value(ReplayEvent::Type::Turn, -15)}},
      {200, {pause, key, TouchAt(TouchEvent::Kind::Cancel, 0, {})}},
  };
  ReplayStreamWriter writer;
  for (const ReplayFrame& f : frames) writer.Write(f);
  ReplayData d;
  // Above the largest signed 32-bit value, 2147483647, so a seed that passes through a signed int
  // on its way would not read back the same.
  d.seed = 4000000000u;
  d.content = std::string(64, 'a');
  d.start = {{"language", "en"}};
  d.attempt = 2;
  // The numbers have to fit together for the file to be accepted: the attempt frame 150 may not
  // lie past the 240 frames, nor may the last record, at frame 200. Some of the bad files below
  // break just one of these bounds.
  d.attemptFrame = 150;
  d.frameCount = 240;
  d.stream = writer.Bytes();
  d.result = {{"mode", "stage"}, {"outcome", "success"}, {"hash", std::string(64, 'b')}};
  if (framesOut) *framesOut = frames;
  return d;
}

bool SameEvent(const ReplayEvent& a, const ReplayEvent& b) {
  // Compares the fields an event's type does not use as well; they hold their defaults on both
  // sides. Floats are compared exactly, because a replay that rounds its input is no longer the
  // same run.
  return a.type == b.type && a.value == b.value && a.touch.kind == b.touch.kind && a.touch.fingerId == b.touch.fingerId &&
         a.touch.position.x == b.touch.position.x && a.touch.position.y == b.touch.position.y && a.key == b.key &&
         a.paused == b.paused && a.width == b.width && a.height == b.height;
}

TEST(ReplayFormatTest, AFileReadsBackAsItWasWritten) {
  std::vector<ReplayFrame> frames;
  const ReplayData d = Sample(&frames);
  ReplayRead r = ParseReplay(WriteReplay(d), "a.json");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.data.seed, d.seed);
  EXPECT_EQ(r.data.content, d.content);
  EXPECT_EQ(r.data.start, d.start);
  EXPECT_EQ(r.data.attempt, 2);
  EXPECT_EQ(r.data.attemptFrame, 150);
  EXPECT_EQ(r.data.frameCount, 240);
  EXPECT_EQ(r.data.result, d.result);
  // The sizes are asserted, here and for the events below, because the loops index both lists by
  // the length of the written one.
  ASSERT_EQ(r.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(r.frames[i].index, frames[i].index);
    ASSERT_EQ(r.frames[i].events.size(), frames[i].events.size());
    for (size_t k = 0; k < frames[i].events.size(); ++k)
      EXPECT_TRUE(SameEvent(r.frames[i].events[k], frames[i].events[k])) << "frame " << i << " event " << k;
  }
}

TEST(ReplayFormatTest, ABadFileIsRefusedNamingTheFileAndTheField) {
  const std::string good = WriteReplay(Sample());
  // Changes one field of a valid file, so the rest cannot be the cause of the refusal. A null
  // value removes the field; it does not write a JSON null.
  auto with = [&](const char* field, nlohmann::json value) {
    nlohmann::json j = nlohmann::json::parse(good);
    if (value.is_null()) j.erase(field);
    else j[field] = value;
    return j.dump();
  };
  // Encodes the bytes properly, so that a fault lies in the decoded events and not in the Base64
  // text around them.
  auto stream = [&](std::string bytes) { return with("input", EncodeBase64(bytes)); };
  const std::string bytes = Sample().stream;
  struct Case {
    const char* name;
    std::string text;
    ReplayFault fault;
    const char* says;
  };
  // The kinds of fault are kept apart: text that is no whole JSON object is Corrupt, valid JSON
  // without the right format field is Foreign, and a newer version is Version. Byte strings
  // holding a zero need their length spelled out, or they would end at it. With 199 frames the
  // attempt frame 150 still fits, so the record at frame 200 is what gets refused.
  const Case cases[] = {
      {"empty", "", ReplayFault::Corrupt, "r.json: not a whole JSON object"},
      {"cut short", good.substr(0, good.size() / 2), ReplayFault::Corrupt, "r.json: not a whole JSON object"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), ReplayFault::Corrupt, "not a whole JSON object"},
      {"other JSON", R"({"stages":[1,2]})", ReplayFault::Foreign, "r.json: field \"format\": not a replay of this game"},
      {"JSON array", "[1,2]", ReplayFault::Foreign, "field \"format\""},
      {"newer version", with("version", 2), ReplayFault::Version, "field \"version\": recorded as version 2; this "},
      {"no version", with("version", nullptr), ReplayFault::Corrupt, "field \"version\""},
      {"seed out of range", with("seed", -1), ReplayFault::Corrupt, "field \"seed\""},
      {"content not a digest", with("content", "abc"), ReplayFault::Corrupt, "field \"content\""},
      {"no start", with("start", nullptr), ReplayFault::Corrupt, "field \"start\""},
      {"attempt zero", with("attempt", 0), ReplayFault::Corrupt, "field \"attempt\""},
      {"attempt frame past the end", with("attemptFrame", 241), ReplayFault::Corrupt, "field \"attemptFrame\""},
      {"result without hash", with("result", nlohmann::json{{"mode", "stage"}}), ReplayFault::Corrupt, "field \"result\""},
      {"input not base64", with("input", "@@@@"), ReplayFault::Corrupt, "field \"input\": not base64"},
      {"input cut short", stream(bytes.substr(0, bytes.size() - 3)), ReplayFault::Corrupt, "field \"input\": frame 200"},
      {"unknown event", stream(std::string("\x01\x01\x09", 3)), ReplayFault::Corrupt, "the unknown type 9"},
      {"frame past the recording", with("frames", 199), ReplayFault::Corrupt, "a frame past the 199 recorded"},
      {"touch of no kind", stream(std::string("\x01\x01\x02\x07\x00", 5)), ReplayFault::Corrupt, "event 0 (2) is cut short or out of range"},
      {"key of no key", stream(std::string("\x01\x01\x04\x63", 4)), ReplayFault::Corrupt, "event 0 (4)"},
      {"no events in a record", stream(std::string("\x01\x00", 2)), ReplayFault::Corrupt, "an event count"},
  };
  for (const Case& c : cases) {
    ReplayRead r = ParseReplay(c.text, "r.json");
    EXPECT_EQ(r.fault, c.fault) << c.name << ": " << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(ReplayFormatTest, AFileThatIsNoFileIsRefusedByName) {
  testsupport::TempDir dir;
  // A path that cannot be read as a file is Unreadable, not Corrupt, whether nothing is there or
  // it is a folder.
  ReplayRead missing = ReadReplayFile((dir.Path() / "none.json").string());
  EXPECT_EQ(missing.fault, ReplayFault::Unreadable);
  EXPECT_NE(missing.error.find("none.json"), std::string::npos) << missing.error;
  ReplayRead folder = ReadReplayFile(dir.Path().string());
  EXPECT_EQ(folder.fault, ReplayFault::Unreadable) << folder.error;
}

// Frames of one run: what the game saw of its input each frame, and how long each was.
struct Seen {
  std::vector<std::string> frames;
  // Has to be called after a Tick and before the next, as it reads what that frame left in Input.
  // Numbers are kept as text with six decimals, so smaller differences do not show.
  void Note(const Engine& engine) {
    std::string s = std::to_string(engine.GetTime().DeltaTime()) + ":";
    for (const platform::Touch& t : Input::Touches())
      s += std::to_string(t.fingerId) + "@" + std::to_string(t.position.x) + "," + std::to_string(t.position.y) + ";";
    s += "turn " + std::to_string(Input::Turn());
    frames.push_back(s);
  }
};

// A body in a world and a label: enough for the hash to have something to tell.
void Furnish(Engine& engine) {
  // The hash covers the scene, so the recording and the playing engine both have to be furnished
  // by this function. An object added to one of them alone would make the hashes differ.
  Scene& scene = engine.ActiveScene();
  scene.System<PhysicsWorld>();
  SceneObject* box = scene.CreateObject("box");
  box->AddComponent<PhysicsBody>();
  SceneObject* canvas = poise_test::MakeCanvas(scene);
  SceneObject* label = poise_test::MakeRect(scene, canvas, "label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  label->AddComponent<UiText>()->Text = "hello";
}

TEST(ReplaySessionTest, APlayedRunMeetsTheRecordedInputAndEndsWithTheSameHash) {
  testsupport::TempDir dir;
  poise_test::LogRecorder lines;
  // Uneven on purpose of the comparison: the playback below ticks at 1/30, which is none of these,
  // so equal frames prove that the recorded times replaced the ones passed to Tick.
  const float times[] = {1 / 60.0f, 1 / 60.0f, 0.031f, 1 / 60.0f, 0.005f, 0.25f};
  Seen recorded;
  std::string hash;
  {
    // The engine lives in its own block and is gone before the playing one is made. Input is
    // reached through static calls, so two live engines would be hard to tell apart here.
    Engine engine;
    FrameServices services(engine);
    Furnish(engine);
    // Recording starts before the first Tick, so the file holds the run from frame 0.
    engine.Replays().Record({.folder = dir.Path(), .keep = 100, .seed = 7, .content = std::string(64, 'c'), .start = {{"language", "ko"}}});
    for (int i = 0; i < 6; ++i) {
      // Input pushed before a Tick belongs to that Tick's frame: finger 3 goes down in frame 1,
      // moves in frame 2 and lifts in frame 4.
      if (i == 1) Input::Push({TouchEvent::Kind::Down, 3, {100, 200}});
      if (i == 2) {
        Input::Push({TouchEvent::Kind::Move, 3, {110, 190}});
        Input::PushTurn(12.5f);
      }
      if (i == 4) Input::Push({TouchEvent::Kind::Up, 3, {120, 180}});
      engine.Tick(times[i]);
      // Called after the fourth Tick, and the file says attemptFrame 3: frames are numbered from
      // 0, while frameCount is a count and comes to 6.
      if (i == 3) engine.Replays().AttemptStarted();  // as the game does, inside frame 3
      recorded.Note(engine);
    }
    // Ending the attempt hashes the state and writes the file, so it has to happen while the
    // engine and its scene still exist. The hash is added to the result given here, as the file's
    // result shows further down.
    engine.Replays().AttemptEnded(engine, {{"outcome", "success"}}, "game part");
    ASSERT_TRUE(engine.Replays().LastAttempt());
    hash = engine.Replays().LastAttempt()->hash;
    EXPECT_EQ(hash.size(), 64u);
  }
  const auto files = ReplaySession::Files(dir.Path());
  ASSERT_EQ(files.size(), 1u);
  ReplayRead read = ReadReplayFile(files[0].string());
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.data.frameCount, 6);
  EXPECT_EQ(read.data.attemptFrame, 3);
  EXPECT_EQ(read.data.seed, 7u);
  EXPECT_EQ(read.data.result["hash"], hash);

  Seen played;
  // Takes the place of standard output, so that the line the playback prints can be read back.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  int status = -1;
  {
    Engine engine;
    FrameServices services(engine);
    Furnish(engine);
    // Play sets status to 1 right away, and it becomes 0 once the attempt has ended as recorded. A
    // run that stops early therefore counts as failed. The status is written through the pointer
    // later on, so it has to outlive the playback.
    engine.Replays().Play(read, files[0].string(), out, &status);
    EXPECT_EQ(status, 1) << "not reproduced before its attempt ended";
    for (int i = 0; i < 6; ++i) {
      // What a live window would add meanwhile reaches nothing: the recording decides.
      Input::Push({TouchEvent::Kind::Down, 9, {5, 5}});
      Keyboard::Push(Key::Escape);
      engine.Tick(1 / 30.0f);
      played.Note(engine);
    }
    // The game still has to report the end of its attempt with the same result and the same game
    // part as in the recording; the playback compares them and then asks the engine to quit.
    engine.Replays().AttemptEnded(engine, {{"outcome", "success"}}, "game part");
    EXPECT_TRUE(engine.QuitRequested());
  }
  EXPECT_EQ(played.frames, recorded.frames);
  EXPECT_EQ(status, 0);
  // The position stands behind what was written, so it goes back to the start before reading.
  std::rewind(out);
  char buf[512] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, out), nullptr);
  std::fclose(out);
  // The playback prints the result and its hash as one line of JSON. nlohmann::json sorts its
  // keys, so the order in which they are listed here does not matter.
  EXPECT_EQ(std::string(buf), nlohmann::json({{"outcome", "success"}, {"hash", hash}}).dump() + "\n");
}

TEST(ReplaySessionTest, APlaybackThatEndsOtherwiseOrRunsOutFails) {
  ReplayRead read = ParseReplay(WriteReplay(Sample()), "s.json");
  ASSERT_TRUE(read) << read.error;
  poise_test::ErrorLines errors;
  {
    std::FILE* out = std::tmpfile();
    int status = -1;
    Engine engine;
    FrameServices services(engine);
    engine.Replays().Play(read, "s.json", out, &status);
    engine.RunFrames(5);
    // The sample was recorded for attempt 2, so the first end passes without a verdict and the
    // second one is compared. Mode and outcome equal the recorded ones, which leaves the sample's
    // made-up hash of 64 b's as the difference.
    engine.Replays().AttemptEnded(engine, {{"mode", "stage"}, {"outcome", "success"}}, "");
    engine.Replays().AttemptEnded(engine, {{"mode", "stage"}, {"outcome", "success"}}, "");
    EXPECT_EQ(status, 1) << "its hash is not the recorded one";
    EXPECT_TRUE(errors.Contains("[Replay] s.json: attempt 2 ended otherwise than recorded"));
    std::fclose(out);
  }
  {
    int status = -1;
    Engine engine;
    FrameServices services(engine);
    engine.Replays().Play(read, "s.json", stdout, &status);
    // Far more frames than the 240 recorded, and no attempt ever ends. The playback has to give up
    // by itself when its input runs out.
    engine.RunFrames(1000);
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.Contains("[Replay] s.json: the recording ends after 240 frames, before its attempt 2 ended"));
  }
}

TEST(ReplaySessionTest, OnlyTheNewestAttemptsAreKept) {
  testsupport::TempDir dir;
  poise_test::LogRecorder lines;
  Engine engine;
  FrameServices services(engine);
  // The folder does not exist yet; recording creates it. An empty start object is accepted when
  // the file is read back, whereas a missing one is refused.
  engine.Replays().Record({.folder = dir.Path() / "replays", .keep = 3, .seed = 1, .content = std::string(64, 'd'), .start = nlohmann::json::object()});
  for (int i = 0; i < 5; ++i) {
    engine.Tick(1 / 60.0f);
    engine.Replays().AttemptEnded(engine, {{"n", i}}, "");
  }
  const auto files = ReplaySession::Files(dir.Path() / "replays");
  ASSERT_EQ(files.size(), 3u);
  // Files lists the oldest first. Attempt n ends after n ticks, and of five attempts 3, 4 and 5
  // remain, so file i holds attempt i + 3 with i + 3 frames.
  for (size_t i = 0; i < 3; ++i) {
    ReplayRead r = ReadReplayFile(files[i].string());
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.data.attempt, static_cast<int>(i) + 3) << "the oldest went first";
    EXPECT_EQ(r.data.frameCount, static_cast<int64_t>(i) + 3) << "each holds the run up to its attempt";
  }
}

TEST(StateHashTest, TheHashFollowsTheStateAndNothingElse) {
  Engine engine;
  Furnish(engine);
  Scene& scene = engine.ActiveScene();
  const Vec2 screen{720, 1280};
  const std::string first = RunStateHash(scene, engine.Layout(), screen, "score 1");
  EXPECT_EQ(RunStateHash(scene, engine.Layout(), screen, "score 1"), first) << "the same state, the same hash";
  EXPECT_NE(RunStateHash(scene, engine.Layout(), screen, "score 2"), first) << "the game's part counts";
  // The label is stretched over its canvas, so a screen 1000 high gives it other bounds than one
  // 1280 high, although no component has changed.
  EXPECT_NE(RunStateHash(scene, engine.Layout(), {720, 1000}, "score 1"), first) << "the laid-out UI counts";

  SceneObject* box = scene.Find("box");
  SceneObject* label = scene.Find("Canvas/label");
  ASSERT_TRUE(box && label);
  // undo has to restore exactly the state from before apply, because the hash is compared with the
  // very first one after each case.
  struct Change {
    const char* name;
    std::function<void()> apply, undo;
  };
  // The changes are as small as they can usefully be: a millionth in a position must not be
  // rounded away, and a text of the same length with one letter in the other case must still
  // count.
  const Change changes[] = {
      {"a position", [&] { box->Node().SetLocalPosition({0, 1e-6f, 0}); }, [&] { box->Node().SetLocalPosition({}); }},
      {"a velocity", [&] { box->GetComponent<PhysicsBody>()->SetVelocity({0, -1, 0}); },
       [&] { box->GetComponent<PhysicsBody>()->SetVelocity({}); }},
      {"an active flag", [&] { box->SetActive(false); }, [&] { box->SetActive(true); }},
      {"a text", [&] { label->GetComponent<UiText>()->Text = "hellO"; }, [&] { label->GetComponent<UiText>()->Text = "hello"; }},
      {"a label shown", [&] { label->SetActive(false); }, [&] { label->SetActive(true); }},
  };
  for (const Change& c : changes) {
    c.apply();
    EXPECT_NE(RunStateHash(scene, engine.Layout(), screen, "score 1"), first) << c.name;
    c.undo();
    // Also shows that the hash keeps no history: a body switched off and on again hashes as if it
    // had never been touched.
    EXPECT_EQ(RunStateHash(scene, engine.Layout(), screen, "score 1"), first) << c.name << " put back";
  }
}

TEST(StateHashTest, BytesAreWrittenByValueAtAFixedWidth) {
  StateBytes a, b;
  // Joined without a boundary, both sides would be "abc". Text has to write where a string ends,
  // or different states could give the same bytes.
  a.Text("ab").Text("c");
  b.Text("a").Text("bc");
  EXPECT_NE(a.Bytes(), b.Bytes());
  StateBytes f;
  f.F32(-0.0f).F32(0.0f).Flag(true).I64(-1);
  // An F32 takes eight bytes, as many as an I64, and a flag takes one, 25 in all. Fixed widths
  // keep one value from running into the next.
  EXPECT_EQ(f.Bytes().size(), 8u + 8u + 1u + 8u);
  // -0.0f and 0.0f compare equal but differ in their sign bit, so two states that differ in
  // nothing else still get different hashes.
  EXPECT_NE(f.Bytes().substr(0, 8), f.Bytes().substr(8, 8)) << "floats by their bits";
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
