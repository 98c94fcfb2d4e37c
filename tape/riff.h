// The RIFF chunks of a WAV file. Reading: the chunks in any order
// (unknown ones passed over), PCM of 8, 16, 24 or 32 bits, 32- or 64-bit
// float, WAVE_FORMAT_EXTENSIBLE, 1 to 8 channels, 4,000 to 192,000 samples
// a second (an emulator's tool writes 4,400: two samples to a short pulse). A RIFF or data size of 0 or past the end
// (as streaming writers leave them) is read as far as the data goes.
#ifndef TAPE_RIFF_H_
#define TAPE_RIFF_H_

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"

constexpr unsigned kLowestReadRate = 4000;

// Why a WAV header makes no sense.
// The most channels a recording read may have.
constexpr unsigned kMostWavChannels = 8;

enum class WavProblem : unsigned char {
  none,
  not_riff,            // no "RIFF....WAVE" at the start
  no_format,           // the data chunk came before any "fmt " chunk, or there is none
  no_data,             // no "data" chunk
  truncated_chunk,     // the file ends inside a chunk header or the fmt chunk
  unsupported_coding,  // neither PCM, float, A-law nor mu-law (WavFormat::coding says which)
  bad_channels,        // 0 channels, or more than 8
  bad_rate,            // outside 4,000 to 192,000
  bad_bits,            // a sample size other than those above
  bad_block_align,     // a frame size that does not match channels and bits
  no_such_channel,     // fewer channels than the one asked for
};

struct WavFormat {
  unsigned channels = 0;
  unsigned rate = 0;
  unsigned bits = 0;
  unsigned coding = 0;  // the fmt chunk's (or its sub-format's) format tag
  bool is_float = false;
  bool is_companded = false;  // 8-bit A-law or mu-law (G.711), as phones and voice recorders write
  unsigned frame_bytes = 0;
  std::uint64_t data_left = 0;  // bytes of the data chunk not yet read
  bool to_end = false;          // the data chunk's size was no help: read to the end
};

// The name of a WAV format tag that is not read ("IMA ADPCM"), or null when
// it has none known.
const char* wav_coding_name(unsigned coding);

// Accepts the bytes at hand when they start "RIFF....WAVE".
bool starts_like_wav(ByteSource& input);

// The kinds of WAV file that are not read: none, or which.
// A compressed sound (MP3, Ogg, FLAC) is named too: it must be decoded first.
enum class OtherWav : unsigned char { none, rf64, rifx, mp3, ogg, flac };
OtherWav other_wav_kind(ByteSource& input);

// Reads the chunks up to the start of the samples. Returns none and fills
// `format`, or the problem.
WavProblem read_wav_format(ByteSource& input, WavFormat& format);

// The frames' scale: full scale at +-2^23 (16 of them may be added up
// without overflow).
constexpr std::int32_t kFrameFullScale = 1 << 23;

// One sample at `in` as an integer at the frames' scale.
std::int32_t sample_value(const unsigned char* in, const WavFormat& format);

// What the writer makes: PCM, mono, 8 bits, after a 44-byte header.
constexpr std::size_t kWavHeaderSize = 44;

// Puts the 44-byte header of a recording of `samples` samples at `rate`;
// an odd number of them is followed by a pad byte, which the writer adds.
void put_wav_header(unsigned char* header, unsigned rate, std::uint64_t samples);

// True when a recording of `samples` fits in a WAV file (4 GiB).
bool fits_in_wav(std::uint64_t samples);

#endif  // TAPE_RIFF_H_
