// WAV frames in, one channel's samples at the decoder's rate out: 16-bit
// means of 1 to 16 frames of the loudest channel, from any sample format
// riff.h reads. One decimator for every format; the common one (16-bit
// mono) through the sample kernels. The frames come from a WAV's data
// chunk, or from a pulse file's runs played one a unit (pulse_frames.h).
#ifndef TAPE_SAMPLES_H_
#define TAPE_SAMPLES_H_

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"
#include "tape/pulse_frames.h"
#include "tape/riff.h"
#include "tape/sample_kernels.h"

// The data chunk's bytes read ahead, 16-bit aligned: large reads, few
// system calls. The first seconds are read at once to choose the channel.
constexpr std::size_t kSampleReadAhead = 1 << 19;  // 16-bit samples: 1 MB
// 8-bit samples, and 16-bit ones of several channels, become one channel of
// 16-bit samples this many at a time (in the cache), then their means.
constexpr std::size_t kWidePiece = 4096;

// Room for the steps between the frames and their means.
struct SampleScratch {
  std::int16_t wide[kWidePiece];       // a piece of one channel as 16-bit samples, before its means
  std::int16_t fours[kWidePiece / 4];  // their means of 4, where 8 or 16 make one sample
};

struct SampleReader {
  WavFormat format;
  const SampleKernels* kernels = nullptr;
  int channel = 0;                     // the one read
  unsigned factor = 1;                 // frames to one sample of the decoder's
  std::uint64_t frames_given = 0;      // the frames of the samples given so far
  std::size_t at = 0, length = 0;      // bytes of `raw` taken, and at hand
  std::int16_t raw[kSampleReadAhead];  // the bytes at hand
  SampleScratch scratch;
  // The second source of frames: where its unit is not 0, `raw` is filled
  // from a pulse file's runs, not from a data chunk.
  PulseFrames pulses;
};

// How many frames make one of the decoder's samples at `rate`: above 22 kHz
// the decoder gets the mean of 2 to 16, at 11 to 22 kHz. Pulses of hundreds
// of microseconds need no more (edges are placed between samples), and it
// is a quarter of the work at 44.1 kHz.
unsigned decimation_for(unsigned rate);

// How far the sum of `factor` (1, 2, 4, 8 or 16) samples at the frames'
// scale shifts right to be their mean at 16 bits.
int mean_shift(unsigned factor);

// Starts reading the samples of a data chunk whose format read_wav_format
// gave, and chooses the channel: the one that varies most in the first
// seconds carries the signal.
// `channel` (from 1) forces one; 0 chooses.
void start_samples(SampleReader& reader, ByteSource& input, const WavFormat& format, const SampleKernels& kernels,
                   unsigned channel = 0);

// Starts reading a pulse file of `unit_us` units as the samples of a
// recording, 8-bit mono at a frame a unit, from its first byte.
void start_pulse_samples(SampleReader& reader, ByteSource& input, unsigned unit_us, const SampleKernels& kernels);

// The decoder's rate: the recording's, over the decimation.
double decoder_rate(const SampleReader& reader);

// Reads up to `count` of the decoder's samples, all of them from the bytes
// read ahead at once. Returns how many: fewer where those run out, 0 only
// at the end of the data.
std::size_t read_samples(SampleReader& reader, ByteSource& input, std::int16_t* out, std::size_t count);

// The decoder's rate where a turbo signal is read: its halves of 80 us are
// 3.5 samples at 44.1 kHz.
constexpr unsigned kFastDecoderRate = 44100;

// From the first of the last `unused` samples read_samples gave (they are
// given again), the decoder's samples for a turbo signal (`turbo`): at
// kFastDecoderRate or more, or at the recording's own rate where it is
// lower; else at the usual rate again. The one place besides start_samples
// that sets the decimation. Returns false, and changes nothing, where the
// rate was that already.
bool set_turbo_rate(SampleReader& reader, std::size_t unused, bool turbo);

#endif  // TAPE_SAMPLES_H_
