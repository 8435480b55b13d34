#pragma once
// What the puzzle tests share: pieces and puzzles described in code as the content
// generator writes them, a copy of the shipped content whose puzzle list holds the test's
// own puzzles, and a headless engine with the frame services (touch script, UI pointer
// dispatch) that drives puzzle mode from the lobby through scripted touches.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/UserSettings.h"
#include "platform/app/FrameServices.h"
#include "platform/camera/Camera.h"
#include "platform/input/TouchScript.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "puzzle/StateMachine_Ingame.h"
#include "puzzle/StuffSettings.h"
#include "scene/IngameSceneMain.h"
#include "scene/UserDataManager.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "support/TempContent.h"
#include "tests/game/GameTestSupport.h"

namespace puzzletest {

using nlohmann::json;

struct BoxPiece {
  std::string name;
  platform::Vec3 position;
  platform::Vec3 size{0.6f, 0.6f, 0.6f};
  float rotZ = 0;
  float rotY = 0;
  float weight = 1;          // _wegithForPointPosition
  float marker = 1.05f;      // how far the Z marker stands above and the Y marker right of the centre
};

struct Entry {
  int fixture = -1;
  bool useY = false;
};

// A piece object as the shipped templates have it: the Stuff and its body on the piece's
// object, the model (with its collider) below it, and the three markers.
inline json PieceJson(int index, const BoxPiece& p) {
  std::string id = fmt::format("p{}", index);
  json model = {{"name", "Model"},
                {"id", fmt::format("{}_model", id)},
                {"rotation", {0, p.rotY, 0}},
                {"children",
                 {{{"name", "Block"},
                   {"components",
                    {{{"type", "MeshRenderer"}, {"Size", {p.size.x, p.size.y, p.size.z}}},
                     {{"type", "BoxCollider"}, {"Size", {p.size.x, p.size.y, p.size.z}}}}}}}}};
  return {{"name", p.name},
          {"id", id},
          {"position", {p.position.x, p.position.y, p.position.z}},
          {"rotation", {0, 0, p.rotZ}},
          {"components",
           {{{"type", "Stuff"},
             {"_id", index + 1},
             {"_model", fmt::format("{}_model", id)},
             {"_center", fmt::format("{}_center", id)},
             {"_rotY", fmt::format("{}_roty", id)},
             {"_rotZ", fmt::format("{}_rotz", id)},
             {"_rigidbody", id},
             {"_wegithForPointPosition", p.weight}},
            {{"type", "PhysicsBody"}, {"Mass", 1}}}},
          {"children",
           {model,
            {{"name", "Center"}, {"id", fmt::format("{}_center", id)}},
            {{"name", "RotZ"}, {"id", fmt::format("{}_rotz", id)}, {"position", {0, p.marker, 0}}},
            {{"name", "RotY"}, {"id", fmt::format("{}_roty", id)}, {"position", {p.marker, 0, 0}}}}}};
}

inline json PuzzleJson(int id, const std::vector<BoxPiece>& pieces, const std::vector<Entry>& entries) {
  json list = json::array(), children = json::array();
  for (size_t i = 0; i < pieces.size(); ++i) {
    Entry e = i < entries.size() ? entries[i] : Entry{};
    list.push_back({{"Stuff", fmt::format("p{}", i)},
                    {"SupportFixture", e.fixture >= 0 ? json(fmt::format("p{}", e.fixture)) : json(nullptr)},
                    {"UseRotationY", e.useY}});
    children.push_back(PieceJson(static_cast<int>(i), pieces[i]));
  }
  return {{"name", fmt::format("Puzzle_T{}", id)},
          {"components", {{{"type", "Puzzle"}, {"_id", id}, {"_icon", nullptr}, {"_pieceList", list}}}},
          {"children", children}};
}

// The in-game screen's parts, by scene path.
namespace paths {
constexpr const char* kLobby = "UI/Lobby";
constexpr const char* kLoading = "UI/Loading";
constexpr const char* kBottom = "UI/Ingame/OBJ_BottomUI";
constexpr const char* kFinish = "UI/Ingame/OBJ_BottomUI/BTN_TryFinish";
constexpr const char* kNext = "UI/Ingame/BTN_Next";
constexpr const char* kRetry = "UI/Ingame/BTN_Retry";
constexpr const char* kSuccess = "UI/Ingame/TXT_Success";
constexpr const char* kDefeat = "UI/Ingame/TXT_Defeat";
constexpr const char* kExit = "UI/Ingame/BTN_Exit";
}  // namespace paths

// Two puzzles as authored: three pieces side by side on the floor (the middle one turned),
// and one piece alone.
inline std::vector<BoxPiece> RowPuzzle() {
  return {{.name = "A", .position = {-1, 0.3f, 0}}, {.name = "B", .position = {0, 0.3f, 0}, .rotZ = 20},
          {.name = "C", .position = {1, 0.3f, 0}}};
}
inline std::vector<BoxPiece> SoloPuzzle() { return {{.name = "Solo", .position = {0, 0.3f, 0}}}; }
inline std::vector<json> RowAndSoloPuzzles() { return {PuzzleJson(1, RowPuzzle(), {}), PuzzleJson(2, SoloPuzzle(), {})}; }

// The shipped content with the test's puzzles as the whole puzzle list.
class PuzzleContent {
 public:
  explicit PuzzleContent(const std::vector<json>& puzzles) {
    std::filesystem::copy(gametest::kContent, _content.Root(), std::filesystem::copy_options::recursive);
    json list = json::array();
    for (size_t i = 0; i < puzzles.size(); ++i) {
      std::string path = "Puzzle/Test_" + std::to_string(i + 1);
      _content.Write(path + ".json", puzzles[i].dump(1));
      list.push_back(path);
    }
    std::ifstream in(_content.Root() / "Settings/PuzzleSettings.json");
    json settings = json::parse(in);
    settings["_puzzles"] = list;
    _content.Write("Settings/PuzzleSettings.json", settings.dump(2));
  }
  const std::filesystem::path& Root() const { return _content.Root(); }
  void Write(const std::string& rel, const std::string& bytes) { _content.Write(rel, bytes); }

 private:
  poise_test::TempContent _content;
};

// A headless run of the in-game scene over some content, with scripted touches.
class PuzzleGame {
 public:
  // `settings`: the player's settings the game starts with, as a launch reads them before
  // its first scene; the defaults without.
  explicit PuzzleGame(const std::filesystem::path& content = gametest::kContent,
                      platform::EngineConfig config = {.headless = true}, const GameSettings* settings = nullptr)
      : game(content, config), services(game.engine) {
    if (settings) GameSettings::Of(game.engine) = *settings;
    if (!game.engine.LoadSceneNow(1)) ADD_FAILURE() << "the in-game scene does not load";
    main = game.Scene().FindComponent<IngameSceneMain>();
  }

  void Frames(int n) { game.Frames(n); }
  // The progress of this run's game (read from the test's state folder on first use).
  UserDataManager& Progress() { return UserDataManager::Of(game.engine); }
  // Runs frames until `done` holds, at most `limit`; false when it never did.
  template <typename F>
  bool FramesUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      game.Frames(1);
    }
    return done();
  }
  platform::TouchScript& Script() { return services.Script(); }
  // Plays the script to its end, then one more frame.
  void Play() {
    FramesUntil([this] { return Script().Done(); }, 2000);
    game.Frames(1);
  }
  platform::SceneObject* Find(const std::string& path) { return game.Scene().Find(path); }
  bool Shows(const std::string& path) {
    platform::SceneObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
  platform::Vec2 CentreOf(const std::string& path) {
    platform::SceneObject* o = Find(path);
    auto* r = o ? o->GetComponent<platform::UiRect>() : nullptr;
    if (!r) ADD_FAILURE() << "no UI element " << path;
    return r ? r->OnScreen().Center() : platform::Vec2{};
  }
  // A tap on a UI element, through the input path.
  void Tap(const std::string& path) {
    Script().Tap(CentreOf(path));
    Play();
  }
  IngameScene::StateMachine_Ingame* Machine() {
    return main ? static_cast<IngameScene::StateMachine_Ingame*>(main->FindStateMachine(EIngameSceneState::Ingame))
                : nullptr;
  }
  // From the lobby into puzzle mode by its button.
  bool EnterPuzzleMode() {
    if (!FramesUntil([this] { return Shows("UI/Lobby") && !Shows("UI/Loading"); })) return false;
    Tap("UI/Lobby/BTN_PuzzleMode");
    return main->CurrentState() == EIngameSceneState::Ingame;
  }
  // Until the pieces can be arranged (the bottom bar shows).
  bool WaitArranging() { return FramesUntil([this] { return Shows("UI/Ingame/OBJ_BottomUI"); }); }
  StuffUI* Group(int i) {
    auto* m = Machine();
    return m && i < static_cast<int>(m->StuffUIList().size()) ? m->StuffUIList()[i].Get() : nullptr;
  }
  static platform::Vec2 ScreenOf(platform::Vec3 world) {
    platform::Vec3 p = platform::Camera::Main()->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  static platform::Vec2 CentreOf(UI_StuffHandle* h) {
    return h->GetComponent<platform::UiRect>()->OnScreen().Center();
  }

  gametest::GameEngine game;
  platform::FrameServices services;
  IngameSceneMain* main = nullptr;
};

}  // namespace puzzletest
