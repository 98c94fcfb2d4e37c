// RIFF chunks and sample conversion.
#include "formats/wav_read.h"

#include <cstring>

#include "formats/sample_blocks.h"

namespace {

// Turns the bytes of a WAV into integer samples. read_wav_format walks the chunks until the sound
// begins and fills a WavFormat; read_wav_frames and read_wav_means then fetch the sound through
// read_groups, which counts data_left down in that same WavFormat. So the format is read first,
// and the same object goes to each later call. Fetched sound lies in the one static buffer only
// until the next fetch. sample_value brings each encoding to one 24-bit scale; 16-bit mono with a
// small factor skips that step.
constexpr unsigned kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Large reads (few system calls), into a static buffer off the stack. It
// is 16-bit samples, the common case, read in place; other formats are
// taken from its bytes.
std::int16_t g_values[131072];
unsigned char* buffer_bytes() { return reinterpret_cast<unsigned char*>(g_values); }
constexpr std::size_t kBufferBytes = sizeof g_values;

std::uint32_t le32(const unsigned char* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

unsigned le16(const unsigned char* in) { return static_cast<unsigned>(in[0] | in[1] << 8); }

// Reads the bytes and drops them. An input that ends early is not reported here; the caller meets
// the end at its next read.
void skip(ByteSource& input, std::uint64_t count) {
  unsigned char scratch[4096];
  while (count > 0) {
    const std::size_t part = count < sizeof scratch ? static_cast<std::size_t>(count) : sizeof scratch;
    if (source_read(input, scratch, part) < part) return;
    count -= part;
  }
}

// Scales +-1.0 to +-2^23, so 0.5 gives 4194304. Values beyond full scale are clamped first,
// because converting a double that does not fit the integer is undefined. The top is 2^23 - 1, the
// largest value 24 signed bits hold.
std::int32_t from_float(double value) {
  // Written as a negation so that NaN, which fails every ordered comparison, enters this branch
  // too and comes out as 0.
  if (!(value > -1.0)) return value <= -1.0 ? -(1 << 23) : 0;  // NaN carries no signal
  if (value >= 1.0) return (1 << 23) - 1;
  return static_cast<std::int32_t>(value * (1 << 23));
}

// Needs at least 16 bytes of chunk; `size` says how many were really read. The fields are set
// before the checks, so a refused format still leaves them in the caller's WavFormat.
WavProblem take_format(const unsigned char* chunk, std::uint32_t size, WavFormat& format) {
  unsigned coding = le16(chunk);
  if (coding == kExtensible && size >= 26) coding = le16(chunk + 24);  // the sub-format's first two bytes
  format.channels = le16(chunk + 2);
  format.rate = le32(chunk + 4);
  format.frame_bytes = le16(chunk + 12);
  format.bits = le16(chunk + 14);
  format.is_float = coding == kFloat;
  if (coding != kPcm && coding != kFloat) return WavProblem::unsupported_coding;
  if (format.channels == 0 || format.channels > 8) return WavProblem::bad_channels;
  if (format.rate < kLowestReadRate || format.rate > 192000) return WavProblem::bad_rate;
  const bool pcm_bits = format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
  const bool float_bits = format.bits == 32 || format.bits == 64;
  if (format.is_float ? !float_bits : !pcm_bits) return WavProblem::bad_bits;
  // Refuses frames with padding: 16-bit stereo must be 2 * 2 = 4 bytes. read_wav_frames relies on
  // this, stepping through a whole batch sample by sample with no gaps.
  if (format.frame_bytes != format.channels * (format.bits / 8)) return WavProblem::bad_block_align;
  return WavProblem::none;
}

// One sample as an integer, full scale at +-2^23.
std::int32_t sample_value(const unsigned char* in, const WavFormat& format) {
  switch (format.bits) {
    // 8-bit samples are unsigned with their middle at 128: 0 becomes -8388608, 128 becomes 0.
    case 8: return (static_cast<std::int32_t>(in[0]) - 128) * 65536;
    case 16: return static_cast<std::int32_t>(static_cast<std::int16_t>(in[0] | in[1] << 8)) * 256;
    case 24: {
      const std::uint32_t raw = static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                                static_cast<std::uint32_t>(in[2]) << 16;
      // The shift moves the sign bit to the top of 32 bits, and the division brings the value back
      // with its sign: 0xFFFFFF becomes 0xFFFFFF00, which is -256, then -1.
      return static_cast<std::int32_t>(raw << 8) / 256;
    }
    case 32:
      if (!format.is_float) return static_cast<std::int32_t>(le32(in)) / 256;
      {
        float value;
        const std::uint32_t raw = le32(in);
        std::memcpy(&value, &raw, sizeof value);
        return from_float(value);
      }
    // Only 64-bit floats get here, as take_format admits no other size.
    default: {
      double value;
      const std::uint64_t raw = static_cast<std::uint64_t>(le32(in)) | static_cast<std::uint64_t>(le32(in + 4)) << 32;
      std::memcpy(&value, &raw, sizeof value);
      return from_float(value);
    }
  }
}

}  // namespace

// Only looks: the 12 bytes stay in the input, so read_wav_format can call this again and then step
// over them itself.
bool starts_like_wav(ByteSource& input) {
  return source_ensure(input, 12) >= 12 && std::memcmp(input.next, "RIFF", 4) == 0 &&
         std::memcmp(input.next + 8, "WAVE", 4) == 0;
}

// On success the input stands at the first byte of sound, where read_groups goes on.
WavProblem read_wav_format(ByteSource& input, WavFormat& format) {
  if (!starts_like_wav(input)) return WavProblem::not_riff;
  source_advance(input, 12);
  bool have_format = false;
  for (;;) {
    unsigned char head[8];
    const std::size_t got = source_read(input, head, sizeof head);
    // An end exactly between chunks means that a chunk was missing; an end inside the 8 bytes
    // means the file was cut.
    if (got == 0) return have_format ? WavProblem::no_data : WavProblem::no_format;
    if (got < sizeof head) return WavProblem::truncated_chunk;
    const std::uint32_t size = le32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char chunk[40] = {};
      if (size < 16) return WavProblem::truncated_chunk;
      const std::size_t wanted = size < sizeof chunk ? size : sizeof chunk;
      if (source_read(input, chunk, wanted) < wanted) return WavProblem::truncated_chunk;
      // Chunks are padded to an even length. A size of 41 leaves 1 byte beyond the 40 kept and 1
      // of padding, so 2 are skipped.
      skip(input, size - wanted + (size & 1));
      const WavProblem problem = take_format(chunk, static_cast<std::uint32_t>(wanted), format);
      if (problem != WavProblem::none) return problem;
      have_format = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!have_format) return WavProblem::no_format;
      // Streaming writers leave 0 or 0xFFFFFFFF; a size past the end of a
      // file is read as far as the file goes.
      format.to_end = size == 0 || size == 0xFFFFFFFFu;
      format.data_left = size;
      return WavProblem::none;
    } else {
      // Widened to 64 bits first, or a size of 0xFFFFFFFF plus its padding byte would wrap to 0.
      skip(input, static_cast<std::uint64_t>(size) + (size & 1));
    }
  }
}

namespace {

// Reads up to `wanted` whole groups of `group` bytes of the data chunk into
// the buffer, at most as many as it holds. Returns how many arrived.
std::size_t read_groups(ByteSource& input, WavFormat& format, std::size_t group, std::size_t wanted) {
  std::size_t groups = wanted < kBufferBytes / group ? wanted : kBufferBytes / group;
  // Rounds down to whole groups, so a last partial group is never returned as sound and data_left
  // cannot go below zero.
  if (!format.to_end && groups * group > format.data_left) groups = static_cast<std::size_t>(format.data_left / group);
  if (groups == 0) return 0;
  const std::size_t got = source_read(input, buffer_bytes(), groups * group) / group;
  if (!format.to_end) format.data_left -= got * group;
  return got;
}

}  // namespace

// Writes the channels interleaved, so `out` must hold count * channels values. Returns fewer than
// `count` only when the data chunk or the input ends.
std::size_t read_wav_frames(ByteSource& input, WavFormat& format, std::int32_t* out, std::size_t count) {
  const std::size_t frame = format.frame_bytes;
  const std::size_t sample_bytes = format.bits / 8;
  std::size_t done = 0;
  while (done < count) {
    const std::size_t got = read_groups(input, format, frame, count - done);
    std::int32_t* to = out + done * format.channels;
    for (std::size_t i = 0; i < got * format.channels; ++i)
      to[i] = sample_value(buffer_bytes() + i * sample_bytes, format);
    done += got;
    if (got == 0) break;
  }
  return done;
}

// Takes the smallest power of two not below `factor`: 1 gives 8, 2 gives 9, 4 gives 10. Rounding
// up keeps the shifted sum within 16 bits.
int mean_shift(unsigned factor) {
  int shift = 8;  // from the frames' scale to 16 bits
  while ((1u << (shift - 8)) < factor) ++shift;
  return shift;
}

// Makes one value from each `factor` frames of one channel, counted from 0. Frames left at the end
// that do not fill a group yield no value.
std::size_t read_wav_means(ByteSource& input, WavFormat& format, int channel, unsigned factor, std::int16_t* out,
                           std::size_t count) {
  const int shift = mean_shift(factor);
  const std::size_t frame = format.frame_bytes;
  const std::size_t group = frame * factor;
  const unsigned char* bytes = buffer_bytes();
  std::size_t done = 0;
  while (done < count) {
    const std::size_t got = read_groups(input, format, group, count - done);
    if (got == 0) break;
    std::int16_t* to = out + done;
    if (format.bits == 16 && format.channels == 1 && factor <= 4) {
      // The common cases: 16-bit mono at 44.1 or 48 kHz, or 22.05, or
      // below. Little-endian, as the hosts this runs on.
      means_of(g_values, factor, to, got);
    } else {
      // Starts at the channel's sample in the first frame and then moves by whole frames. It is
      // not reset between groups, since they lie end to end in the buffer.
      const unsigned char* at = bytes + static_cast<std::size_t>(channel) * (format.bits / 8);
      for (std::size_t g = 0; g < got; ++g) {
        std::int32_t sum = 0;  // of at most 16 samples of 24 bits
        for (unsigned k = 0; k < factor; ++k, at += frame) sum += sample_value(at, format);
        to[g] = static_cast<std::int16_t>(sum >> shift);
      }
    }
    done += got;
  }
  return done;
}
