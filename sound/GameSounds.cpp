/*
 * Maps sound cues to loaded sounds and plays them through the scene's engine. Attach loads the
 * whole set up front; after that Impact and Break work out a cue, gain and pitch and hand them to
 * Play, which looks the sound up through SoundOf. Loaded sounds are shared by the process, while
 * the limits on impacts are kept per scene.
 */
#include "sound/GameSounds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/resources/ContentPaths.h"
#include "platform/resources/Resources.h"

namespace {

// Indexed by the cue's numeric value, so the order must follow SoundCue exactly.
constexpr std::array<const char*, static_cast<size_t>(SoundCue::Count)> kPaths = {
    "Sounds/Pick",        "Sounds/Place",       "Sounds/Knock_Wood", "Sounds/Knock_Stone", "Sounds/Crack_Small",
    "Sounds/Crack_Big",   "Sounds/Gauge_Pass",  "Sounds/Finish",     "Sounds/Success",     "Sounds/Defeat",
    "Sounds/Star",        "Sounds/Tap",         "Sounds/Music_Calm",
};

POISE_CONTENT_PATH(platform::Sound, "Sounds/Pick");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Place");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Knock_Wood");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Knock_Stone");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Crack_Small");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Crack_Big");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Gauge_Pass");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Finish");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Success");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Defeat");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Star");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Tap");
POISE_CONTENT_PATH(platform::Sound, "Sounds/Music_Calm");

// What has been loaded, for the content root it came from; a new root (a test's own
// content) starts afresh.
struct Bank {
  std::filesystem::path root;
  std::array<std::shared_ptr<const platform::Sound>, kPaths.size()> sounds;
  // Set on failure too, so a missing sound is warned about once and not loaded again on every
  // play.
  std::array<bool, kPaths.size()> tried{};
};

Bank& TheBank() {
  static Bank bank;  // process-wide like the resource cache it sits on
  // Replacing the whole bank also clears the tried flags, so paths that failed under the old root
  // get another attempt.
  if (bank.root != platform::Resources::Root()) bank = Bank{platform::Resources::Root(), {}, {}};
  return bank;
}

// Recent impacts, per scene (so per engine): a fixed ring, nothing allocated while playing.
struct Recent {
  const void* a = nullptr;
  const void* b = nullptr;
  // Far enough in the past that an unused slot does not count as a recent impact.
  double at = -1e9;
};
struct ImpactState : platform::SceneSystem {
  explicit ImpactState(platform::Scene&) {}
  std::array<Recent, 32> ring;
  size_t next = 0;
  // Differs from a real frame number, so the first impact starts a new count.
  int64_t frame = -1;
  int thisFrame = 0;
};

}  // namespace

const char* GameSounds::PathOf(SoundCue cue) {
  const auto i = static_cast<size_t>(cue);
  return i < kPaths.size() ? kPaths[i] : "";
}

std::shared_ptr<const platform::Sound> GameSounds::SoundOf(SoundCue cue) {
  const auto i = static_cast<size_t>(cue);
  if (i >= kPaths.size()) return nullptr;
  Bank& bank = TheBank();
  if (!bank.tried[i]) {
    bank.tried[i] = true;
    std::vector<platform::ContentError> errors;
    auto sound = std::static_pointer_cast<platform::Sound>(
        platform::Resources::LoadAny(typeid(platform::Sound), kPaths[i], {.sink = &errors, .silent = true}));
    if (sound) bank.sounds[i] = sound;
    else
      platform::Log::Warningf("[GameSounds] {} stays silent: {}", kPaths[i],
                              errors.empty() ? std::string("it cannot be loaded") : errors.front().Line());
  }
  return bank.sounds[i];
}

bool GameSounds::Play(const platform::Scene& scene, SoundCue cue, float gain, float pitch) {
  platform::Audio* audio = &scene.GetEngine().GetAudio();
  if (!audio->IsOn()) return false;
  return audio->Play(SoundOf(cue), gain, pitch);
}

bool GameSounds::Impact(platform::Scene& scene, const void* a, const void* b, float speed, bool stone) {
  // Written as a negated comparison so that a NaN speed is refused as well.
  if (!(speed >= kQuietSpeed) || a == b) return false;
  platform::Audio* audio = &scene.GetEngine().GetAudio();
  if (!audio->IsOn() || audio->Muted()) return false;
  // Ordering the pair makes a hit of A on B and one of B on A match the same ring entry.
  if (a > b) std::swap(a, b);
  ImpactState& s = scene.System<ImpactState>();
  const double now = scene.GetEngine().GetTime().GameTime();
  const int64_t frame = scene.GetEngine().GetTime().FrameCount();
  if (frame != s.frame) {
    s.frame = frame;
    s.thisFrame = 0;
  }
  if (s.thisFrame >= kImpactsPerFrame) return false;
  for (const Recent& r : s.ring)
    if (r.a == a && r.b == b && now - r.at < kPairRepeatSeconds) return false;
  // Speed becomes 0 to 1 between the quiet and loud limits. A quarter of the way up, t is 0.25,
  // the gain 0.25 + 0.75 * 0.5 = 0.625 and the pitch about 0.96; the square root lets loudness
  // rise quickly among soft hits.
  const float t = std::clamp((speed - kQuietSpeed) / (kLoudSpeed - kQuietSpeed), 0.0f, 1.0f);
  const float gain = 0.25f + 0.75f * std::sqrt(t);
  const float pitch = 0.9f + 0.25f * t;
  // The ring and the frame count change only after a sound has started, so a failed play does not
  // silence the pair or use up the frame's allowance.
  if (!Play(scene, stone ? SoundCue::KnockStone : SoundCue::KnockWood, gain, pitch)) return false;
  s.ring[s.next] = {a, b, now};
  // The 33rd entry overwrites the oldest, whose pair may then sound again early.
  s.next = (s.next + 1) % s.ring.size();
  ++s.thisFrame;
  return true;
}

bool GameSounds::Break(const platform::Scene& scene, int fragments) {
  if (fragments <= 0) return false;
  const bool big = fragments >= kBigBreakFragments;
  // More fragments, a fuller crack: loudness grows with the count up to the big break.
  const float gain = std::min(1.0f, 0.6f + 0.4f * static_cast<float>(fragments) / kBigBreakFragments);
  return Play(scene, big ? SoundCue::CrackBig : SoundCue::CrackSmall, gain);
}

void GameSounds::Attach(platform::Engine& engine) {
  platform::Audio& audio = engine.GetAudio();
  if (!audio.IsOn()) return;
  // Loading every cue now spares the first play of each a load in the middle of the game. With
  // audio off, none of this is loaded.
  for (size_t i = 0; i < kPaths.size(); ++i) audio.Prepare(SoundOf(static_cast<SoundCue>(i)));
  audio.SetTapSound(SoundOf(SoundCue::Tap));
  audio.PlayMusic(SoundOf(SoundCue::Music));
}
