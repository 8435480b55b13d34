/*
 * Turns WAV files into shared 16-bit sounds and registers the loader that the resource system
 * calls for them. A load resolves the path, checks that a file is there, then goes through
 * refusals from cheap to costly: file size, header fields, length, and last the samples
 * themselves. The first failed check ends the load with a null sound and one reason, which the
 * loader hands to its context.
 */
#include "platform/audio/Sound.h"

#include <sndfile.h>

#include <filesystem>

#include <fmt/format.h>

#include "platform/resources/Resources.h"

namespace platform {

std::shared_ptr<Sound> Sound::FromSamples(std::vector<int16_t> samples, int channels, int sampleRate) {
  auto s = std::make_shared<Sound>();
  // Frames() divides by the channel count, so a count of 0 or less is stored as 1.
  s->_channels = channels < 1 ? 1 : channels;
  s->_sampleRate = sampleRate;
  s->_samples = std::move(samples);
  return s;
}

std::shared_ptr<Sound> Sound::Decode(const std::string& file, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Sound> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("sound file not found");
  const auto bytes = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read the file: " + ec.message());
  if (bytes > kMaxFileBytes)
    return fail(fmt::format("the file is {} bytes, more than the {} a sound may have", bytes, kMaxFileBytes));
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return fail(std::string("not a sound file that can be decoded: ") + sf_strerror(nullptr));
  // Declared after the null check, so each return below closes a handle that did open.
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{f};
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) return fail("not a WAV file");
  if (info.channels < 1 || info.channels > 2)
    return fail(fmt::format("{} channels; a sound has one or two", info.channels));
  if (info.samplerate < 8000 || info.samplerate > 192000)
    return fail(fmt::format("a sample rate of {} Hz is out of range (8000 to 192000)", info.samplerate));
  if (info.frames <= 0) return fail("the sound holds no samples");
  const double seconds = static_cast<double>(info.frames) / info.samplerate;
  // At 48000 Hz, 1440000 frames make exactly 30 s and pass; one frame more is refused, before the
  // buffer is allocated.
  if (seconds > kMaxSeconds)
    return fail(fmt::format("{:.1f} s long, longer than the {:.0f} s a sound may last", seconds, kMaxSeconds));
  // A frame holds one sample per channel: 48000 stereo frames need 96000 entries.
  std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_short(f, samples.data(), info.frames);
  if (read != info.frames || sf_error(f) != SF_ERR_NO_ERROR)
    return fail(fmt::format("the samples do not decode ({} of {} frames read)", read, info.frames));
  return FromSamples(std::move(samples), info.channels, info.samplerate);
}

namespace {
std::shared_ptr<Sound> LoadSoundResource(const std::string& path, LoadContext& ctx, bool quiet) {
  auto file = Resources::FileFor(path, ".wav");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    // quiet hides only a missing file; one that is there but fails to decode is still reported.
    if (!quiet) ctx.Error("", "sound file not found");
    return nullptr;
  }
  std::string error;
  auto sound = Sound::Decode(file.string(), &error);
  if (!sound) ctx.Error("", error);
  return sound;
}

// Content validation reads .wav files through this same loader.
[[maybe_unused]] const bool kRegistered = [] {
  Resources::RegisterLoader<Sound>(LoadSoundResource, ".wav");
  return true;
}();
}  // namespace

}  // namespace platform
