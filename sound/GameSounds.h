#pragma once
// The game's sounds: which content sound each moment of play makes, how loud, and how
// often. Sounds are loaded at their first use and kept; one that cannot be used (missing,
// corrupt, another format, too long) stays silent after a single warning naming it.
//
// Impacts come from the physics' contact begins with the speed the solver took out of the
// body (impulse over mass): soft touches are not heard at all, harder ones louder and a
// little higher. One pair sounds at most once in kPairRepeatSeconds and at most
// kImpactsPerFrame impacts start in a frame, so a stack settling or resting, whose
// contacts flicker on and off, stays quiet.
#include <memory>

namespace platform {
class Engine;
class Scene;
class Sound;
}

enum class SoundCue {
  Pick,
  Place,
  KnockWood,
  KnockStone,
  CrackSmall,
  CrackBig,
  GaugePass,
  Finish,
  Success,
  Defeat,
  Star,
  Tap,
  Music,
  Count
};

class GameSounds {
 public:
  static constexpr float kQuietSpeed = 0.35f;  // m/s taken out by the impact: below, no sound
  static constexpr float kLoudSpeed = 4.0f;    // from here on, full loudness
  static constexpr float kPairRepeatSeconds = 0.15f;
  static constexpr int kImpactsPerFrame = 3;
  // A break of this many fragments or more cracks big.
  static constexpr int kBigBreakFragments = 6;

  // The resource path of a cue's sound ("Sounds/Pick").
  static const char* PathOf(SoundCue cue);
  // The cue's sound, or null when it cannot be used (said once).
  static std::shared_ptr<const platform::Sound> SoundOf(SoundCue cue);

  // Plays on the mixer of the engine that runs `scene`; false when nothing started.
  static bool Play(const platform::Scene& scene, SoundCue cue, float gain = 1, float pitch = 1);
  // An impact between two bodies of `scene` (any two distinct keys naming the pair, in
  // either order); `stone` when one side is the board, the post or a wall.
  static bool Impact(platform::Scene& scene, const void* a, const void* b, float speed, bool stone);
  // A piece of `scene` broken into `fragments` pieces.
  static bool Break(const platform::Scene& scene, int fragments);
  // The engine's button taps and the music loop.
  static void Attach(platform::Engine& engine);
};
