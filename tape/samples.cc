// One channel at the decoder's rate, from the data chunk's bytes.
#include "tape/samples.h"

#include <cmath>
#include <cstring>

namespace {

// The channel is chosen from the first seconds.
constexpr double kChoiceSeconds = 4;

unsigned char* raw_bytes(SampleReader& reader) { return reinterpret_cast<unsigned char*>(reader.raw); }
const unsigned char* raw_bytes(const SampleReader& reader) {
  return reinterpret_cast<const unsigned char*>(reader.raw);
}

// Where the next bytes go in `raw`: at the place in a page they have in the
// file. The kernel's copy from the page cache is several times as slow
// where its source runs some 80 bytes ahead of its destination in the page,
// as after a WAV header of 80 bytes. (The bytes taken so far are even for
// 16-bit samples, and so is the place: their samples stay aligned.)
std::size_t place_in_page(SampleReader& reader, const ByteSource& input) {
  constexpr std::uint64_t kPage = 4096;
  const std::uint64_t buffer = reinterpret_cast<std::uintptr_t>(reader.raw) % kPage;
  return static_cast<std::size_t>((input.taken % kPage + kPage - buffer) % kPage);
}

// Reads up to `groups` whole groups of `group` bytes of the data chunk
// after those at hand, as many as there is room for (all taken: nothing is
// at hand). Returns how many arrived; a group cut off at the end of the
// file is dropped.
std::size_t read_ahead(SampleReader& reader, ByteSource& input, std::size_t group, std::size_t groups) {
  WavFormat& format = reader.format;
  const std::size_t room = (sizeof reader.raw - reader.length) / group;
  if (groups > room) groups = room;
  if (!format.to_end && groups * group > format.data_left) groups = static_cast<std::size_t>(format.data_left / group);
  if (groups == 0) return 0;
  unsigned char* to = raw_bytes(reader) + reader.length;
  const std::size_t got = (reader.pulses.unit_us != 0 ? play_pulse_frames(reader.pulses, input, to, groups * group)
                                                      : source_read(input, to, groups * group)) /
                          group;
  if (!format.to_end) format.data_left -= got * group;
  reader.length += got * group;
  return got;
}

// Reads up to `groups` groups after the bytes not yet taken, which are
// less than a group (a part of one left where the rate changed, or none):
// those go just before the place in a page the next bytes take.
std::size_t read_on(SampleReader& reader, ByteSource& input, std::size_t group, std::size_t groups) {
  constexpr std::size_t kPage = 4096;
  const std::size_t left = reader.length - reader.at;
  const std::size_t place = place_in_page(reader, input);
  const std::size_t at = place >= left ? place - left : place + kPage - left;
  std::memmove(raw_bytes(reader) + at, raw_bytes(reader) + reader.at, left);
  reader.at = at;
  reader.length = at + left;
  return read_ahead(reader, input, group, groups);
}

// The channel whose samples in the first `frames` frames at hand vary most.
int loudest_channel(SampleReader& reader, std::size_t frames) {
  const WavFormat& format = reader.format;
  const std::size_t sample_bytes = format.bits / 8;
  int best = 0;
  double best_variance = -1;
  for (unsigned c = 0; c < format.channels; ++c) {
    double sum = 0, squares = 0;
    const unsigned char* at = raw_bytes(reader) + reader.at + c * sample_bytes;
    for (std::size_t i = 0; i < frames; ++i, at += format.frame_bytes) {
      const double x = static_cast<double>(sample_value(at, format)) / kFrameFullScale;
      sum += x;
      squares += x * x;
    }
    const double n = static_cast<double>(frames);
    const double variance = frames > 0 ? squares / n - (sum / n) * (sum / n) : 0;
    if (variance > best_variance) best = static_cast<int>(c), best_variance = variance;
  }
  return best;
}

// How a channel's level goes in the first frames at hand: the half pulses
// found in it (from one crossing of a quarter of its peak, less its mean,
// to the next crossing the other way), and how many of them are as long as
// a tape's half pulses are (60 us to 2.1 ms: the B series' shortest to the
// longest custom one). Hum (10 ms halves) and hiss (a few samples) are
// not; a tape's are, nearly all.
struct ChannelRhythm {
  double peak = 0;  // from its mean
  std::size_t halves = 0, tape_like = 0;
};

ChannelRhythm rhythm_of(const SampleReader& reader, std::size_t frames, unsigned channel) {
  const WavFormat& format = reader.format;
  const unsigned char* first = raw_bytes(reader) + reader.at + channel * (format.bits / 8);
  double sum = 0;
  for (std::size_t i = 0; i < frames; ++i)
    sum += static_cast<double>(sample_value(first + i * format.frame_bytes, format));
  const double mean = frames > 0 ? sum / static_cast<double>(frames) : 0;
  double peak = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double x = std::fabs(static_cast<double>(sample_value(first + i * format.frame_bytes, format)) - mean);
    if (x > peak) peak = x;
  }
  ChannelRhythm rhythm;
  rhythm.peak = peak;
  const double threshold = peak / 4, us_per_frame = 1e6 / format.rate;
  int level = 0;
  std::size_t last = 0;
  for (std::size_t i = 0; i < frames && threshold > 0; ++i) {
    const double x = static_cast<double>(sample_value(first + i * format.frame_bytes, format)) - mean;
    const int now = x > threshold ? 1 : x < -threshold ? -1 : level;
    if (now == level) continue;
    if (level != 0) {
      const double us = static_cast<double>(i - last) * us_per_frame;
      ++rhythm.halves;
      rhythm.tape_like += us >= 60 && us <= 2100;
    }
    level = now;
    last = i;
  }
  return rhythm;
}

// The channel that carries the tape: of those whose halves are nearly all
// a tape's, and which are not 24 dB or more below the loudest (a line
// left open, crosstalk), the one with the most of them; where none is
// (silence, or a tape that starts later), the one that varies most.
int tape_channel(SampleReader& reader, std::size_t frames) {
  constexpr unsigned kMostChannels = 8;
  ChannelRhythm rhythms[kMostChannels];
  double loudest = 0;
  for (unsigned c = 0; c < reader.format.channels && c < kMostChannels; ++c) {
    rhythms[c] = rhythm_of(reader, frames, c);
    if (rhythms[c].peak > loudest) loudest = rhythms[c].peak;
  }
  int best = -1;
  std::size_t most = 0;
  for (unsigned c = 0; c < reader.format.channels && c < kMostChannels; ++c) {
    const ChannelRhythm& r = rhythms[c];
    const bool tape = r.tape_like >= 100 && 10 * r.tape_like >= 8 * r.halves && 16 * r.peak >= loudest;
    if (tape && r.tape_like > most) best = static_cast<int>(c), most = r.tape_like;
  }
  return best >= 0 ? best : loudest_channel(reader, frames);
}

}  // namespace

namespace {

// The largest decimation that leaves `least` samples a second or more.
unsigned decimation_above(unsigned rate, unsigned least) {
  unsigned factor = 1;
  while (rate / (2 * factor) >= least) factor *= 2;
  return factor;
}

}  // namespace

unsigned decimation_for(unsigned rate) { return decimation_above(rate, 11025); }

int mean_shift(unsigned factor) {
  int shift = 8;  // from the frames' scale to 16 bits
  while ((1u << (shift - 8)) < factor) ++shift;
  return shift;
}

void start_samples(SampleReader& reader, ByteSource& input, const WavFormat& format, const SampleKernels& kernels,
                   unsigned channel) {
  reader.format = format;
  reader.kernels = &kernels;
  reader.factor = decimation_for(format.rate);
  reader.frames_given = 0;
  reader.channel = channel > 0 ? static_cast<int>(channel) - 1 : 0;
  reader.at = reader.length = place_in_page(reader, input);
  start_pulse_frames(reader.pulses, 0);
  if (format.channels == 1 || channel > 0) return;
  const std::size_t group = format.frame_bytes * reader.factor;
  const auto seconds = static_cast<std::size_t>(kChoiceSeconds * format.rate) / reader.factor;
  // As many as `raw` holds, wherever they are read: the choice is the same.
  const std::size_t groups = read_ahead(reader, input, group, seconds);
  reader.channel = tape_channel(reader, groups * reader.factor);
}

void start_pulse_samples(SampleReader& reader, ByteSource& input, unsigned unit_us, const SampleKernels& kernels) {
  WavFormat format;
  format.channels = 1;
  format.rate = 1000000 / unit_us;
  format.bits = 8;
  format.coding = 1;  // PCM
  format.frame_bytes = 1;
  format.to_end = true;
  start_samples(reader, input, format, kernels);
  start_pulse_frames(reader.pulses, unit_us);
}

double decoder_rate(const SampleReader& reader) { return static_cast<double>(reader.format.rate) / reader.factor; }

namespace {

// The means of `groups` groups of frames at `at`, sample by sample: for the
// formats the kernels do not take (G.711, 64-bit float).
void means_one_by_one(const SampleReader& reader, const unsigned char* at, std::size_t groups, std::int16_t* to) {
  const WavFormat& format = reader.format;
  const int shift = mean_shift(reader.factor);
  for (std::size_t g = 0; g < groups; ++g) {
    std::int32_t sum = 0;  // of at most 16 samples of 24 bits
    for (unsigned k = 0; k < reader.factor; ++k, at += format.frame_bytes) sum += sample_value(at, format);
    to[g] = static_cast<std::int16_t>(sum >> shift);
  }
}

// The means of `n` groups (at most a wide piece) at `from`, in the
// kernels: straight from the bytes where a kernel takes them so, else one
// channel as 16-bit samples first (16-bit mono as it is). Means of 8 or 16
// are means of means of 4: the same but for the last bit.
void means_of_piece(SampleReader& reader, const unsigned char* from, std::size_t n, std::int16_t* to) {
  const WavFormat& format = reader.format;
  const SampleKernels& k = *reader.kernels;
  SampleScratch& scratch = reader.scratch;
  const unsigned factor = reader.factor;
  const std::size_t frame = format.frame_bytes, frames = n * factor;
  const bool mono = format.channels == 1;
  // 8-bit mono at 44.1 or 48 kHz, what this program writes, and 24-bit,
  // 32-bit and float mono there: their means in one step.
  if (mono && factor == 4 && format.bits != 16) {
    (format.bits == 8    ? k.means_of_4_u8
     : format.bits == 24 ? k.means_of_4_24
     : format.is_float   ? k.means_of_4_float
                         : k.means_of_4_32)(from, to, n);
    return;
  }
  // Little-endian, as the hosts this runs on.
  const std::int16_t* wide = scratch.wide;
  if (format.bits == 16 && mono) {
    wide = reinterpret_cast<const std::int16_t*>(from);
  } else if (format.bits == 8) {
    k.widen_u8(from, frame, frames, scratch.wide);
  } else if (format.bits == 16) {
    k.pick_16(reinterpret_cast<const std::int16_t*>(from), format.channels, frames, scratch.wide);
  } else if (format.bits == 24) {
    k.narrow_24(from, frame, frames, scratch.wide);
  } else if (format.is_float) {
    k.narrow_float(from, frame, frames, scratch.wide);
  } else {
    k.narrow_32(from, frame, frames, scratch.wide);
  }
  if (factor <= 4) {
    k.means_of(wide, factor, to, n);
  } else {
    k.means_of(wide, 4, scratch.fours, frames / 4);
    k.means_of(scratch.fours, factor / 4, to, n);
  }
}

// The decoder's samples of `groups` groups of frames (`factor` frames
// each) at `at`, the first byte of the channel read: the step of
// read_samples that looks at every frame. Every PCM and 32-bit float
// format goes through the kernels, a wide piece at a time.
void samples_of_groups(SampleReader& reader, const unsigned char* at, std::size_t groups, std::int16_t* to) {
  const WavFormat& format = reader.format;
  if (format.is_companded || (format.is_float && format.bits != 32)) {
    means_one_by_one(reader, at, groups, to);
    return;
  }
  const std::size_t group = format.frame_bytes * reader.factor;
  const std::size_t piece = kWidePiece / reader.factor;  // groups
  for (std::size_t g = 0; g < groups; g += piece) {
    const std::size_t n = groups - g < piece ? groups - g : piece;
    means_of_piece(reader, at + g * group, n, to + g);
  }
}

}  // namespace

std::size_t read_samples(SampleReader& reader, ByteSource& input, std::int16_t* out, std::size_t count) {
  const WavFormat& format = reader.format;
  const std::size_t group = format.frame_bytes * reader.factor;
  std::size_t done = 0;
  while (done < count) {
    if (reader.length - reader.at < group) {
      // The bytes of the samples given stay at hand until the next call,
      // for set_turbo_rate.
      if (done > 0 || read_on(reader, input, group, count - done) == 0) break;
    }
    std::size_t groups = (reader.length - reader.at) / group;
    if (groups > count - done) groups = count - done;
    std::int16_t* to = out + done;
    const unsigned char* at =
        raw_bytes(reader) + reader.at + static_cast<std::size_t>(reader.channel) * (format.bits / 8);
    samples_of_groups(reader, at, groups, to);
    reader.at += groups * group;
    done += groups;
  }
  reader.frames_given += done * reader.factor;
  return done;
}

bool set_turbo_rate(SampleReader& reader, std::size_t unused, bool turbo) {
  const unsigned rate = reader.format.rate;
  const unsigned factor = turbo ? decimation_above(rate, kFastDecoderRate) : decimation_for(rate);
  if (factor == reader.factor) return false;
  // The last call's samples came from the bytes before `at`, all still there.
  reader.at -= unused * reader.format.frame_bytes * reader.factor;
  reader.frames_given -= unused * reader.factor;
  reader.factor = factor;
  return true;
}
