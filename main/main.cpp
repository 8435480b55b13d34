// The poise executable: command line, window or headless run of the boot scene.
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/Startup.h"
#include "app/UserSettings.h"
#include "autoplay/AutoPlayer.h"
#include "bake/DifficultyReport.h"
#include "bake/ContactSheet.h"
#include "bake/PuzzleIconBaker.h"
#include "bake/StartCheck.h"
#include "bake/StageAnswerBaker.h"
#include "devscenes/StageTestSceneMain.h"
#include "main/ContentRoot.h"
#include "main/ReplayRun.h"
#include "platform/app/AppRunner.h"
#include "platform/app/ContentValidator.h"
#include "platform/app/Engine.h"
#include "platform/app/SceneCatalog.h"
#include "platform/app/UserDirs.h"
#include "platform/core/Log.h"
#include "platform/math/Random.h"
#include "platform/resources/Resources.h"
#include "platform/services/FatalSignals.h"
#include "platform/services/Services.h"
#include "platform/services/StateDirectory.h"

namespace {

struct Options {
  bool headless = false;
  int frames = -1;
  uint32_t seed = 5489u;
  std::string content;  // empty: found as FindContentRoot says
  std::string logFile;
  bool validate = false;
  std::string scene;
  int stage = -1;
  bool autoplay = false;
  std::string mode = "stage";
  int stages = -1;
  std::string hand = "exact";
  std::string measure;
  int attempts = 100;
  std::vector<std::string> only;
  bool bakeAll = false;
  int bakeStage = -1;
  std::string screenshot;
  std::string size;  // WxH of a headless run's screen; empty: the default
  int width = 0, height = 0;
  std::string contactSheet;
  std::string audioFile;
  std::string language;
  std::string replay;
};

// A whole number from lo to hi; anything else is told for what it is ("abc" is no number,
// not a number out of range).
CLI::Validator WholeNumber(long long lo, long long hi) {
  // A CLI11 check returns an empty string to accept and the message to refuse. The empty
  // description matters too: CLI11 would append a description to the type name, and the usage line
  // would show more than "N".
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        long long v = 0;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, v);
        // The number must use up the whole text: "12abc" stops at "a" and is refused here. A
        // number too big for long long is still a number, so it passes on to the range message
        // below; v was not written in that case, which is why the next test looks at ec before v.
        if (text.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
          return "expects a whole number, not \"" + text + "\"";
        if (ec == std::errc::result_out_of_range || v < lo || v > hi)
          return text + " is outside " + std::to_string(lo) + " to " + std::to_string(hi);
        return {};
      },
      "");
}

// Screenshots are PNG data: a name that says otherwise is refused before anything runs.
CLI::Validator PngFileName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // The match is exact, so "shot.Png" is refused, and so is a bare ".png", which counts as a
        // name without an extension.
        const std::string ext = std::filesystem::path(text).extension().string();
        if (ext == ".png" || ext == ".PNG") return {};
        return "writes a PNG picture: the file name must end in .png, not \"" + text + "\"";
      },
      "");
}

// A screen of W x H pixels, each side a whole number from kLeast to kMost ("405x720").
constexpr int kLeastSide = 64, kMostSide = 8192;
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  auto side = [](const char* begin, const char* end, int& v) {
    auto [ptr, ec] = std::from_chars(begin, end, v);
    return begin != end && ptr == end && ec == std::errc() && v >= kLeastSide && v <= kMostSide;
  };
  const char* d = text.data();
  return side(d, d + x, width) && side(d + x + 1, d + text.size(), height);
}

CLI::Validator ScreenSize() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        int w = 0, h = 0;
        if (ParseSize(text, w, h)) return {};
        return "expects WIDTHxHEIGHT in pixels, each " + std::to_string(kLeastSide) + " to " +
               std::to_string(kMostSide) + " (e.g. 405x720), not \"" + text + "\"";
      },
      "");
}

// The difficulty report is JSON (its table goes beside it as .md), into a folder that exists.
CLI::Validator JsonFileName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::filesystem::path p(text);
        if (p.extension() != ".json") return "writes JSON: the file name must end in .json, not \"" + text + "\"";
        std::error_code ec;
        if (p.has_parent_path() && !std::filesystem::is_directory(p.parent_path(), ec))
          return "there is no folder " + p.parent_path().string() + " for " + text;
        return {};
      },
      "");
}

// The run's sound is written as WAV data.
CLI::Validator WavFileName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::string ext = std::filesystem::path(text).extension().string();
        if (ext == ".wav" || ext == ".WAV") return {};
        return "writes WAV sound: the file name must end in .wav, not \"" + text + "\"";
      },
      "");
}

// One line of flags, from the flags themselves, and where the rest is told.
std::string ShortUsage(const CLI::App& app) {
  // Each option adds one bracket, such as " [--frames N]"; a flag has no type name and adds just "
  // [--headless]".
  std::string line = "Usage: poise";
  for (const CLI::Option* opt : app.get_options()) {
    line += " [" + opt->get_name();
    if (const std::string value = opt->get_type_name(); !value.empty()) line += " " + value;
    line += "]";
  }
  return line + "\nRun poise --help to see what each flag does.\n";
}

// What --help ends with: the folders this run would write to, and the switches that matter.
std::string FilesFooter() {
  std::string why;
  const std::filesystem::path state = platform::services::StateDirectory(&why);
  std::string text = "\nFiles it writes:\n";
  if (state.empty()) {
    text += "  no state folder, so no crash report and no analytics events: " + why + "\n";
  } else {
    text += "  " + state.string() + "/  the state folder ($XDG_STATE_HOME, else ~/.local/state):\n";
    text += "    progress.json           saved progress: each mode's place, best score and stars\n";
    text += "    crash-report.log        errors and crash traces, a dated section per run\n";
    text += "    analytics-events.jsonl  play events, kept on this computer and never sent\n";
    text += "    replays/                the last 100 attempts, for --replay\n";
  }
  text += "  " + platform::PicturesDir().string() + "/  the pictures folder: F12 screenshots in a window\n";
  if (const std::filesystem::path settings = GameSettings::DefaultFile(); !settings.empty())
    text += "  " + settings.string() + "  the settings ($XDG_CONFIG_HOME, else ~/.config)\n";
  if (const std::filesystem::path cache = platform::CacheDir(); !cache.empty())
    text += "  " + (cache / "programs").string() +
            "/  the cache ($XDG_CACHE_HOME, else ~/.cache): linked GPU programs, safe to delete\n";
  text += "Analytics off: set POISE_NO_ANALYTICS=1 and no events are recorded.\n";
  text += "Content: " + poise_main::ContentSearchText() + ".\n";
  text += "Sound off: set POISE_NO_SOUND=1 (a headless run is silent unless --audio-file is given).\n";
  text += "Language: --language, else POISE_LANGUAGE (ko, en), else LC_ALL, LC_MESSAGES or LANG.\n";
  text += "Also read: POISE_UI_SCALE (window scale, 0.5 to 4), POISE_FONT (a font file), POISE_MSAA (3D samples,\n"
          "1 for none). See man 6 poise.";
  return text;
}

// CLI11's own exit codes, mapped to ours: 0 ok, 2 usage.
int ParseOptions(int argc, char** argv, Options& o, bool& exitNow) {
  CLI::App app{"poise: a physics balancing puzzle"};
  app.set_version_flag("--version", std::string("poise ") + POISE_VERSION);
  app.add_flag("--headless", o.headless, "run without a window");
  app.add_option("--frames", o.frames, "run this many frames, then exit 0")
      ->check(WholeNumber(0, 1000000000))
      ->type_name("N");
  app.add_option("--seed", o.seed, "seed of the random source")->check(WholeNumber(0, 4294967295LL))->type_name("N");
  app.add_option("--content", o.content, "content folder (else $POISE_CONTENT, else the installed content)")->check(CLI::ExistingDirectory.description(""))->type_name("DIR");
  app.add_option("--log-file", o.logFile, "append log lines to this file")->type_name("FILE");
  app.add_flag("--validate-content", o.validate, "load every content file, report problems, exit 1 if any");
  app.add_option("--scene", o.scene, "start in this scene (resource path) instead of the boot scene")
      ->type_name("PATH");
  app.add_option("--stage", o.stage, "with --scene Scenes/StageTest: the stage it tries")
      ->check(WholeNumber(0, 1000000000))
      ->type_name("ID");
  app.add_flag("--autoplay", o.autoplay, "let the built-in player play");
  app.add_option("--mode", o.mode, "what --autoplay plays: stage (default) or puzzle")
      ->check(CLI::IsMember({"stage", "puzzle"}).description(""))
      ->type_name("stage|puzzle");
  app.add_option("--stages", o.stages,
                 "with --autoplay: stop after this many finished stages or puzzles (won or lost) and exit 0; exit 1 "
                 "if the player gives up or they do not finish within the run's frames (without --frames a minute "
                 "of frames each, an hour at least)")
      ->check(WholeNumber(1, 1000000))
      ->type_name("N");
  app.add_option("--hand", o.hand,
                 "with --autoplay: exact (default), or human: each placement and turn missed a little, seeded by --seed")
      ->check(CLI::IsMember({"exact", "human"}).description(""))
      ->type_name("exact|human");
  app.add_option("--measure-difficulty", o.measure,
                 "play every stage and puzzle with both hands many times, write the difficulty report to FILE.json "
                 "(and a table to FILE.md), then exit")
      ->check(JsonFileName())
      ->type_name("FILE.json");
  app.add_option("--attempts", o.attempts, "with --measure-difficulty: attempts of the human hand per stage or puzzle")
      ->check(WholeNumber(1, 100000))
      ->type_name("N");
  app.add_option("--only", o.only,
                 "with --measure-difficulty: measure only this stage or puzzle (its template path, e.g. "
                 "Puzzle/Puzzle_003; may be given again), to try a design")
      ->type_name("PATH");
  app.add_flag("--bake-all", o.bakeAll,
               "render every puzzle icon and bake every stage's answers and picture into content/, then exit");
  app.add_option("--bake-stage", o.bakeStage,
                 "measure one stage's answers from its template's arrangement, render its answer picture, then exit")
      ->check(WholeNumber(0, 1000000000))
      ->type_name("ID");
  app.add_option("--screenshot", o.screenshot, "write a PNG of the last frame to this file (into a folder that exists)")
      ->check(PngFileName())
      ->type_name("FILE.png");
  app.add_option("--size", o.size, "with --headless: the screen's size in pixels (default 720x1280), e.g. 405x720")
      ->check(ScreenSize())
      ->type_name("WxH");
  app.add_option("--contact-sheet", o.contactSheet,
                 "draw every stage's start and answer and every puzzle into one PNG, and exit")
      ->check(PngFileName())
      ->type_name("FILE.png");
  app.add_option("--audio-file", o.audioFile,
                 "write the run's sound to this WAV file, frame by frame, instead of playing it (headless too)")
      ->check(WavFileName())
      ->type_name("FILE.wav");
  app.add_option("--language", o.language,
                 "the language of the game's texts for this run: ko or en (else $POISE_LANGUAGE, the settings, the locale)")
      ->type_name("ko|en");
  app.add_option("--replay", o.replay,
                 "play a recorded attempt back (the state folder keeps the last 100): in a window at its pace, "
                 "or with --headless as fast as it can; prints its result line with the state hash, exit 1 if it "
                 "ends otherwise than recorded")
      ->type_name("FILE");
  app.footer(FilesFooter);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    exitNow = true;
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    exitNow = true;
    std::printf("%s\n", app.version().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    exitNow = true;
    std::fprintf(stderr, "poise: %s\n%s", e.what(), ShortUsage(app).c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Numbers in logs and files are written the same way whatever the user's locale.
  std::setlocale(LC_ALL, "C");
  Quarvendo::Core::Startup::ConfigureEngine();
  // A crash at any point of the start leaves its trace: on stderr until the flags are read,
  // then in the crash report (the game's App takes the same report over later).
  platform::services::InstallFatalSignalHandlersOnStderr();
  // Past a file size limit a write fails (and is said) instead of ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
  Options o;
  bool exitNow = false;
  int code = ParseOptions(argc, argv, o, exitNow);
  if (exitNow) return code;
  // A window takes the size the desktop gives it; a headless screen is whatever it is told.
  if (!o.size.empty() && !o.headless) {
    std::fprintf(stderr, "poise: --size goes with --headless (a window takes the size of the desktop's window)\n");
    return 2;
  }
  if (!o.size.empty()) ParseSize(o.size, o.width, o.height);
  platform::services::FileCrashReport().CatchFatalSignals();

  if (std::string why; !o.logFile.empty() && !platform::Log::SetFile(o.logFile, &why)) {
    std::fprintf(stderr, "poise: cannot open the log file: %s\n", why.c_str());
    return 1;
  }
  if (!o.audioFile.empty()) {
    std::filesystem::path folder = std::filesystem::path(o.audioFile).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      std::fprintf(stderr, "poise: --audio-file: there is no folder %s for %s\n", folder.string().c_str(),
                   o.audioFile.c_str());
      return 1;
    }
  }
  const std::pair<const char*, std::string> pictures[] = {{"--screenshot", o.screenshot},
                                                          {"--contact-sheet", o.contactSheet}};
  for (const auto& [flag, picture] : pictures) {
    if (picture.empty()) continue;
    // Checked before the run: a run must not end in a picture it cannot write.
    std::filesystem::path folder = std::filesystem::path(picture).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      std::fprintf(stderr, "poise: %s: there is no folder %s for %s\n", flag, folder.string().c_str(),
                   picture.c_str());
      return 1;
    }
  }
  poise_main::ContentRoot content = poise_main::FindContentRoot(o.content);
  if (content.dir.empty()) {
    std::fprintf(stderr, "poise: %s\n", content.error.c_str());
    return content.status;
  }
  o.content = content.dir.string();
  platform::Resources::SetRoot(o.content);
  // A replay starts as its recording started: its seed, language, progress and settings, in
  // folders of its own so that the player's files are neither read nor written.
  std::optional<poise_main::ReplayRun> replay;
  if (!o.replay.empty()) {
    if (o.autoplay || !o.scene.empty() || o.stage >= 0) {
      std::fprintf(stderr, "poise: --replay plays its recording alone: not with --autoplay, --scene or --stage\n");
      return 2;
    }
    std::string why;
    replay = poise_main::ReplayRun::Prepare(o.replay, o.content, &why);
    if (!replay) {
      std::fprintf(stderr, "poise: --replay: %s\n", why.c_str());
      return 1;
    }
    o.seed = replay->Seed();
    o.language = replay->Language();
  }
  platform::Random::Seed(o.seed);
  // The player's settings, unless the run only checks or bakes content.
  // Read before the window opens (its size and language follow them) and handed to the
  // game's engine once there is one.
  const bool play = o.bakeStage < 0 && !o.bakeAll && !o.validate;
  GameSettings settings;
  if (play) settings.Load(GameSettings::DefaultFile());
  settings.SetOverrides(OverridesFromEnvironment(!o.language.empty()));
  std::string languageError;
  const std::string language =
      Quarvendo::Core::Startup::ChooseLanguage(o.language, settings.Get().language, &languageError);
  if (language.empty()) {
    std::fprintf(stderr, "poise: %s\n", languageError.c_str());
    return 2;
  }

  if (!o.contactSheet.empty()) return bake::ContactSheet::Write(o.contactSheet) ? 0 : 1;
  if (o.bakeStage >= 0) return bake::StageAnswerBaker::BakeStage(o.bakeStage) ? 0 : 1;
  if (o.bakeAll) {
    bool icons = bake::PuzzleIconBaker::BakeAll();
    bool stages = bake::StageAnswerBaker::BakeAll();
    return icons && stages ? 0 : 1;
  }
  if (!o.only.empty() && o.measure.empty()) {
    std::fprintf(stderr, "poise: --only goes with --measure-difficulty\n");
    return 2;
  }
  if (!o.measure.empty()) {
    bake::DifficultyPlan plan;
    plan.humanAttempts = o.attempts;
    plan.only = o.only;
    return bake::DifficultyReport::Run(plan, o.measure) ? 0 : 1;
  }
  if ((o.stages > 0 || o.mode != "stage" || o.hand != "exact") && !o.autoplay) {
    std::fprintf(stderr, "poise: --mode, --stages and --hand go with --autoplay\n");
    return 2;
  }

  if (o.validate) {
    auto errors = platform::ContentValidator::ValidateAll();
    size_t problems = errors.size();
    // Only content that loads is played: a start that is solved untouched is told once the
    // files themselves are sound.
    if (errors.empty())
      for (const bake::StartProblem& p : bake::StartCheck::CheckAll()) {
        platform::Log::Errorf("[ContentValidator] {}: (start): {}", (std::filesystem::path(o.content) / p.file).string(),
                              p.message);
        ++problems;
      }
    platform::Log::Infof("validate-content: {} problem(s) in {}", problems, o.content);
    return problems == 0 ? 0 : 1;
  }

  platform::SceneCatalog catalog;
  if (!catalog.Load()) return 1;
  int firstScene = 0;
  if (!o.scene.empty()) {
    firstScene = catalog.IndexOf(o.scene);
    if (firstScene < 0) {
      std::string known;
      for (const auto& p : catalog.Paths()) known += (known.empty() ? "" : ", ") + p;
      std::fprintf(stderr, "poise: --scene: no scene \"%s\" in scenes.json (there are: %s)\n", o.scene.c_str(),
                   known.c_str());
      return 2;
    }
  }
  // The built-in player counts frames: in a window as headless, each frame is the same step.
  platform::RunOptions run{.headless = o.headless,
                           .frames = o.frames,
                           .screenshot = o.screenshot,
                           .width = o.width,
                           .height = o.height,
                           .steadyFrames = o.autoplay,
                           .audioFile = o.audioFile,
                           .uiScale = settings.Get().uiScale,
                           .fullscreen = settings.Get().fullscreen};
  std::unique_ptr<autoplay::AutoPlayer> player;
  if (o.autoplay && run.frames < 0) run.frames = autoplay::AutoPlayer::FrameBudget(o.stages);
  if (replay && o.headless && o.frames < 0) run.frames = replay->FrameBudget();
  // Every attempt of a run is kept for a replay, from what the run starts with.
  std::optional<platform::ReplayRecordOptions> recording;
  if (!replay) recording = poise_main::ReplayRun::RecordingFor(o.content, o.seed, language);
  int replayStatus = 1;
  int status = platform::AppRunner::Run(run, [&](platform::Engine& engine) {
    GameSettings::Of(engine) = settings;
    catalog.Install(engine);
    if (replay) replay->Start(engine, &replayStatus);
    else if (recording) {
      engine.Replays().Record(std::move(*recording));
      engine.Replays().SetViewer(poise_main::ReplayRun::ViewerFor(o.content, o.headless));
    }
    if (o.autoplay)
      player = std::make_unique<autoplay::AutoPlayer>(
          engine, autoplay::AutoPlayOptions{.mode = o.mode == "puzzle" ? autoplay::Mode::Puzzle : autoplay::Mode::Stage,
                                            .stages = o.stages,
                                            .paced = !o.headless,
                                            .humanSeed = o.hand == "human" ? std::optional<uint32_t>(o.seed) : std::nullopt});
    if (!engine.LoadSceneNow(firstScene)) return false;
    // Set before the scene's first frame, when the driver starts and loads its stage.
    if (o.stage >= 0) {
      if (auto* test = engine.ActiveScene().FindComponent<StageTestSceneMain>()) test->SetTestStageId(o.stage);
      else
        platform::Log::Warning(
            "[poise] --stage only applies to the stage test scene (--scene Scenes/StageTest); ignored here");
    }
    return true;
  });
  if (status == 0 && player) status = player->ExitCode(o.frames >= 0);
  if (status == 0 && replay) status = replayStatus;
  return status;
}
