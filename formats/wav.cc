// Programs from a recording: the WAV's samples through the decoder, one
// program at a time, so memory does not grow with the recording.
#include "formats/wav.h"

#include <cstring>

#include "formats/mzt.h"
#include "formats/tape_decode.h"
#include "formats/wav_read.h"

namespace {

// A channel is chosen from the first seconds: the one that varies most
// carries the signal.
constexpr std::size_t kChoiceSamples = 1 << 19;
constexpr double kChoiceSeconds = 4;
// Then the samples go to the decoder in pieces that stay in the cache.
constexpr std::size_t kPieceSamples = 16384;

struct Recording {
  WavFormat format;
  int channel = 0;
  bool ended = false;              // every sample has been read
  bool finished = false;           // and the decoder told so
  unsigned decimation = 1;         // samples added up into one for the decoder
  std::size_t at = 0, length = 0;  // of the samples read but not yet fed to the decoder
};

// Apart from the state, with no initialisers: static and zeroed, they need
// no code run before main.
struct RecordingBuffers {
  std::int32_t frames[kChoiceSamples];          // every channel's, to choose one
  std::int16_t samples[kChoiceSamples];         // the decoder's
  unsigned char file[kTapeHeaderSize + 65536];  // a program as an mzt file, for mzt_read
};

Recording g_recording;
RecordingBuffers g_buffers;

int loudest_channel(const std::int32_t* frames, std::size_t count, unsigned channels) {
  int best = 0;
  double best_variance = -1;
  for (unsigned c = 0; c < channels; ++c) {
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const double x = static_cast<double>(frames[i * channels + c]) / kFrameFullScale;
      sum += x;
      squares += x * x;
    }
    const double variance = count > 0 ? squares / count - (sum / count) * (sum / count) : 0;
    if (variance > best_variance) best = static_cast<int>(c), best_variance = variance;
  }
  return best;
}

// Above 22 kHz the decoder gets the mean of 2 to 16 samples, 11 to 22 kHz:
// pulses of hundreds of microseconds need no more (edges are placed between
// samples), and it is a quarter of the work at 44.1 kHz.
unsigned decimation_for(unsigned rate) {
  unsigned factor = 1;
  while (rate / (2 * factor) >= 11025) factor *= 2;
  return factor;
}

// Writes the means of each `factor` of channel `channel`'s samples in
// `count` frames, as 16 bits; returns how many.
std::size_t decimate(const std::int32_t* frames, std::size_t count, unsigned channels, int channel, unsigned factor,
                     std::int16_t* out) {
  const std::size_t groups = count / factor;
  const int shift = mean_shift(factor);
  const std::int32_t* at = frames + channel;
  for (std::size_t g = 0; g < groups; ++g) {
    std::int32_t sum = 0;
    for (unsigned k = 0; k < factor; ++k, at += channels) sum += *at;
    out[g] = static_cast<std::int16_t>(sum >> shift);
  }
  return groups;
}

// Reads the first seconds of every channel, keeps the loudest one's.
void choose_channel(ByteSource& input) {
  Recording& r = g_recording;
  const unsigned channels = r.format.channels;
  std::size_t frames = kChoiceSamples / channels;
  const auto seconds = static_cast<std::size_t>(kChoiceSeconds * r.format.rate);
  if (frames > seconds) frames = seconds;
  const std::size_t got = read_wav_frames(input, r.format, g_buffers.frames, frames);
  r.channel = loudest_channel(g_buffers.frames, got, channels);
  r.at = 0;
  r.length = decimate(g_buffers.frames, got, channels, r.channel, r.decimation, g_buffers.samples);
  if (got < frames) r.ended = true;
}

// Feeds the decoder until a program is ready or the recording ends.
void decode_on(ByteSource& input) {
  Recording& r = g_recording;
  while (ready_program() == nullptr) {
    if (r.at == r.length) {
      if (r.ended) {
        if (!r.finished) finish_decoding();
        r.finished = true;
        return;
      }
      const std::size_t got =
          read_wav_means(input, r.format, r.channel, r.decimation, g_buffers.samples, kPieceSamples);
      r.at = 0;
      if (got < kPieceSamples) r.ended = true;
      r.length = got;
      continue;
    }
    r.at += feed_samples(g_buffers.samples + r.at, r.length - r.at);
  }
}

ReadStatus status_of(TapeProblem problem) {
  switch (problem) {
    case TapeProblem::none: return ReadStatus::accepted;
    case TapeProblem::no_signal: return ReadStatus::no_tape_signal;
    case TapeProblem::cut_short: return ReadStatus::cut_short;
    case TapeProblem::header_damaged: return ReadStatus::header_damaged;
    case TapeProblem::data_damaged: return ReadStatus::data_damaged;
    case TapeProblem::no_data_block: return ReadStatus::no_data_block;
  }
  return ReadStatus::no_tape_signal;
}

BlockRead block_read(CopyUsed used) {
  return used == CopyUsed::first    ? BlockRead::first_copy
         : used == CopyUsed::second ? BlockRead::second_copy
                                    : BlockRead::rebuilt;
}

}  // namespace

ReadResult wav_recognise(ByteSource& input) {
  return {starts_like_wav(input) ? ReadStatus::accepted : ReadStatus::bad_recording,
          static_cast<std::size_t>(WavProblem::not_riff)};
}

ReadResult wav_read_next(ByteSource& input, ImageRecord& record, bool first) {
  Recording& r = g_recording;
  record.SIZE = 0;
  if (first) {
    r.format = WavFormat();
    r.ended = r.finished = false;
    r.at = r.length = 0;
    const WavProblem problem = read_wav_format(input, r.format);
    if (problem != WavProblem::none) return {ReadStatus::bad_recording, static_cast<std::size_t>(problem)};
    r.decimation = decimation_for(r.format.rate);
    start_decoding(static_cast<double>(r.format.rate) / r.decimation);
    if (r.format.channels > 1) {
      choose_channel(input);
    } else {
      r.channel = 0;
    }
  }
  decode_on(input);
  const DecodedProgram* program = ready_program();
  if (program == nullptr) return {ReadStatus::no_tape_signal, 0};
  ReadResult result{status_of(program->problem), 0};
  result.tape.present = program->problem != TapeProblem::no_signal;
  result.tape.at_us = program->at_us;
  result.tape.header = block_read(program->header_copy);
  result.tape.data = block_read(program->data_copy);
  result.goes_on = program->problem == TapeProblem::header_damaged || program->problem == TapeProblem::data_damaged ||
                   program->problem == TapeProblem::no_data_block;
  if (result.status == ReadStatus::accepted) {
    // The program is an mzt file: header block, then data block.
    std::memcpy(g_buffers.file, program->header, kTapeHeaderSize);
    std::memcpy(g_buffers.file + kTapeHeaderSize, program->data, program->size);
    ByteSource file;
    source_from_memory(file, g_buffers.file, kTapeHeaderSize + program->size);
    const ReadResult read = mzt_read(file, record);
    result.length = read.length;
    result.own_header = g_buffers.file;
  }
  drop_program();
  return result;
}

bool wav_program_follows(ByteSource& input) {
  decode_on(input);
  const DecodedProgram* program = ready_program();
  return program != nullptr && program->problem != TapeProblem::no_signal;
}
