// Programs from a recording: the WAV's samples through the decoder, one
// program at a time, so memory does not grow with the recording. The
// reader's state (the samples, the decoder, a program as an mzt file) is
// made at the first program and belongs to the caller's ReaderState. A
// pulse file is read the same way: its runs are the samples.
#include "formats/wav.h"

#include <cerrno>
#include <cstring>

#include "formats/mzt.h"
#include "platform/plain_new.h"
#include "tape/decoder.h"
#include "tape/riff.h"
#include "tape/samples.h"
#include "tape/turbo_record.h"

// A program's header block is an mzt header.
static_assert(kTapeHeaderSize == kMztHeaderSize, "the tape's header block is an mzt header");

// The decoder's samples are read this many at a time: 32 KB, in the cache.
constexpr std::size_t kPieceSamples = 16 * kSampleBlock;

struct RecordingReader {
  SampleReader samples;
  TapeDecoder decoder;
  bool ended = false;     // every sample has been read
  bool finished = false;  // and the decoder told so
  std::size_t piece_length = 0, piece_used = 0;
  // The turbo signal of our loader's record just passed over (null while
  // none is, with no program after it yet), and where it began; then one
  // of them with no program found after it (the recording stops, or its
  // turbo part is lost), to be said. The program given is in
  // program_signal (null for a program after no loader).
  const TapeSignal* loader_signal = nullptr;
  const TapeSignal* program_signal = nullptr;
  bool loader_unread = false;
  std::uint64_t loader_at_us = 0, unread_at_us = 0;
  // next_program gave the program ready, which is not yet let go: asked
  // again (wav_program_follows asks first), it is the same one.
  bool program_given = false;
  // Where the decoder was last started, from the recording's start: its
  // times are from there.
  std::uint64_t origin_us = 0;
  // The last loader's end, and where the program after it (or the tone
  // too fast for the usual rate) began to sound, before the decoder was
  // started again; once that program is given, not known.
  std::uint64_t loader_end_us = 0, leader_from_us = 0;
  bool leader_known = false;
  // The decoder's first rate; a program awaited at the faster rate, after a
  // loader or in a tone too fast for the usual one, from this far into the
  // decoder's samples and within this long.
  double first_rate = 0;
  bool awaiting_turbo = false;
  double awaited_from_us = 0, awaited_within_us = 0;
  std::int16_t piece[kPieceSamples];
  unsigned char file[kMztHeaderSize + kLargestBlock];  // a program as an mzt file, for mzt_read
};

namespace {

// Starts the decoder afresh on the samples it has not taken, now read at
// another rate: its times are from there.
void restart_at_new_rate(RecordingReader& r) {
  r.origin_us = r.samples.frames_given * 1000000 / r.samples.format.rate;
  r.piece_length = r.piece_used = 0;
  r.ended = r.finished = false;
  restart_decoding(r.decoder, decoder_rate(r.samples));
  if (r.decoder.trace != nullptr) {
    divide_trace_blocks(*r.decoder.trace, static_cast<std::uint32_t>(decoder_rate(r.samples) / r.first_rate + 0.5));
  }
}

// Our loader reads the program's header after a pause and 5,500 shorts:
// well within this, even on a slow tape.
constexpr double kTurboHeaderWithinUs = 3e6;

// A standard gap of 22,000 shorts too fast for the usual rate (3.1
// samples at 11 kHz or fewer: 280 us) lasts 6.2 s at most; its program's
// header comes within this of the gap's first second, where the tone is
// found.
constexpr double kGapHeaderWithinUs = 8e6;

// From the first sample the decoder has not used, the rest is read at a
// rate that keeps a 3x signal's halves apart, by a decoder started afresh
// there (the program's leader calibrates it); a program is then awaited
// `within_us`. False where the rate was that already.
bool switch_to_faster(RecordingReader& r, double within_us) {
  if (!set_turbo_rate(r.samples, r.piece_length - r.piece_used, true)) return false;
  restart_at_new_rate(r);
  r.awaiting_turbo = true;
  r.awaited_from_us = 0;
  r.awaited_within_us = within_us;
  return true;
}

// Past our turbo loader's record, the rest is read at the faster rate; at
// that rate it reads the next loaders too. A program is awaited, also
// where the loader was read at that rate already.
void read_on_faster(RecordingReader& r) {
  r.awaiting_turbo = true;
  r.awaited_from_us = decoded_us(r.decoder);
  r.awaited_within_us = kTurboHeaderWithinUs;
  const double back_us = sound_back_us(r.decoder);
  const std::uint64_t before_us = r.origin_us;
  if (!switch_to_faster(r, kTurboHeaderWithinUs)) return;
  // The decoder stops at the end of a block, some way into the program's
  // leader: that began where the sound came back after the loader.
  const double back = static_cast<double>(before_us) + back_us;
  r.leader_from_us =
      back_us >= 0 && back > static_cast<double>(r.loader_end_us) && back < static_cast<double>(r.origin_us)
          ? static_cast<std::uint64_t>(back)
          : r.origin_us;
  r.leader_known = true;
}

// Where the decoder finds pulses too fast for the usual rate (custom
// widths of 100 us halves are about one sample there), the rest is read at
// the faster rate too, as after a loader; the program whose gap the tone
// is begins at the tone's start. A program the decoder gave, or holds in
// part, comes first: the switch waits for the one, and is not made inside
// the other.
void read_tone_faster(RecordingReader& r) {
  if (ready_program(r.decoder) != nullptr) return;
  const double tone_us = take_too_fast_tone(r.decoder);
  if (tone_us < 0 || inside_program(r.decoder)) return;
  const std::uint64_t before_us = r.origin_us;
  if (!switch_to_faster(r, kGapHeaderWithinUs)) return;
  r.leader_from_us = before_us + static_cast<std::uint64_t>(tone_us);
  r.leader_known = true;
}

// Where no program has begun this long after the loader, the faster
// reading gives up, and the rest is read at the usual rate again: a
// turbo part too damaged to read can pass for a tone there, in which the
// next loader would be lost.
void give_up_faster(RecordingReader& r) {
  if (!r.awaiting_turbo || ready_program(r.decoder) != nullptr || inside_program(r.decoder) ||
      decoded_us(r.decoder) - r.awaited_from_us < r.awaited_within_us) {
    return;
  }
  r.awaiting_turbo = false;
  if (set_turbo_rate(r.samples, r.piece_length - r.piece_used, false)) restart_at_new_rate(r);
}

// Feeds the samples to the decoder until a program is ready or the
// recording ends.
void decode_on(RecordingReader& r, ByteSource& input) {
  while (ready_program(r.decoder) == nullptr) {
    if (r.piece_used == r.piece_length) {
      if (r.ended) {
        if (!r.finished) finish_decoding(r.decoder);
        r.finished = true;
        break;
      }
      r.piece_length = read_samples(r.samples, input, r.piece, kPieceSamples);
      r.piece_used = 0;
      r.ended = r.piece_length == 0;
      continue;
    }
    r.piece_used += feed_samples(r.decoder, r.piece + r.piece_used, r.piece_length - r.piece_used);
    read_tone_faster(r);
    give_up_faster(r);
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
    case TapeProblem::only_end: return ReadStatus::only_end;
    case TapeProblem::headerless: return ReadStatus::headerless_block;
  }
  return ReadStatus::no_tape_signal;
}

// Starts the decoder on the samples started.
void start_decoder(RecordingReader& r, const ReaderState& state) {
  start_decoding(r.decoder, decoder_rate(r.samples), *r.samples.kernels);
  r.first_rate = decoder_rate(r.samples);
  r.decoder.trace = state.trace;
  if (state.trace != nullptr) start_trace(*state.trace, 1e6 * kSampleBlock / decoder_rate(r.samples));
}

// Makes the reader's state. False, with the input's error set, when there is no memory for it.
bool make_recording_reader(ByteSource& input, ReaderState& state) {
  state.recording = plain_new<RecordingReader>();
  if (state.recording == nullptr) input.error = ENOMEM;
  return state.recording != nullptr;
}

// True, and nothing more is read, where the channel asked for is not one
// of the recording's `channels`.
bool lacks_channel(RecordingReader& r, const ReaderState& state, unsigned channels) {
  if (state.channel <= channels) return false;
  r.finished = r.ended = true;
  return true;
}

// The recording's channels above the problem, for the message.
ReadResult no_such_channel(unsigned channels) {
  return {ReadStatus::bad_recording,
          static_cast<std::size_t>(WavProblem::no_such_channel) | static_cast<std::size_t>(channels) << 8};
}

// Reads the WAV header and starts the samples and the decoder.
ReadResult start_recording_reader(ByteSource& input, ReaderState& state) {
  if (!make_recording_reader(input, state)) return {ReadStatus::no_tape_signal, 0};
  RecordingReader& r = *state.recording;
  WavFormat format;
  const WavProblem problem = read_wav_format(input, format);
  if (problem != WavProblem::none) {
    r.finished = r.ended = true;
    // An encoding not read is named by its format tag, above the problem.
    const std::size_t coding = problem == WavProblem::unsupported_coding ? format.coding : 0;
    return {ReadStatus::bad_recording, static_cast<std::size_t>(problem) | coding << 8};
  }
  if (lacks_channel(r, state, format.channels)) return no_such_channel(format.channels);
  start_samples(r.samples, input, format, decoder_kernels(), state.channel);
  start_decoder(r, state);
  return {ReadStatus::accepted, 0};
}

// Starts the samples of a pulse file, which has no header and one channel,
// and the decoder.
ReadResult start_pulse_file_reader(ByteSource& input, ReaderState& state, unsigned unit_us) {
  if (!make_recording_reader(input, state)) return {ReadStatus::no_tape_signal, 0};
  if (lacks_channel(*state.recording, state, 1)) return no_such_channel(1);
  start_pulse_samples(state.recording->samples, input, unit_us, decoder_kernels());
  start_decoder(*state.recording, state);
  return {ReadStatus::accepted, 0};
}

}  // namespace

void end_reading(ReaderState& state) {
  if (state.recording == nullptr) return;
  plain_delete(state.recording);
  state.recording = nullptr;
}

ReadResult wav_recognise(ByteSource& input) {
  if (starts_like_wav(input)) return {ReadStatus::accepted, 0};
  const OtherWav other = other_wav_kind(input);
  if (other == OtherWav::mp3 || other == OtherWav::ogg || other == OtherWav::flac) {
    return {ReadStatus::compressed_sound, static_cast<std::size_t>(other)};
  }
  return {other == OtherWav::rf64   ? ReadStatus::rf64_recording
          : other == OtherWav::rifx ? ReadStatus::rifx_recording
                                    : ReadStatus::bad_recording,
          static_cast<std::size_t>(WavProblem::not_riff)};
}

namespace {

// The next program of the recording, past our turbo loader's records: a
// turbo tape's program is the one after it. Null at the end, and where a
// loader is followed by another or by the end with no program between
// (r.loader_unread says so).
const DecodedProgram* next_program(RecordingReader& r, ByteSource& input) {
  if (r.loader_unread) return nullptr;
  if (r.program_given) return ready_program(r.decoder);
  for (;;) {
    decode_on(r, input);
    const DecodedProgram* program = ready_program(r.decoder);
    const TapeSignal* turbo = program != nullptr && program->problem == TapeProblem::none
                                  ? turbo_loader_signal(program->data, program->size)
                                  : nullptr;
    const bool loader = turbo != nullptr;
    if (r.loader_signal != nullptr && (program == nullptr || loader)) {
      r.loader_unread = true;
      r.unread_at_us = r.loader_at_us;
    }
    r.program_signal = r.loader_signal;
    r.loader_signal = turbo;
    if (!loader) {
      r.program_given = program != nullptr && !r.loader_unread;
      return r.loader_unread ? nullptr : program;
    }
    r.loader_at_us = r.origin_us + program->at_us;
    r.loader_end_us = r.origin_us + program->end_us;
    drop_program(r.decoder);
    read_on_faster(r);
    if (r.loader_unread) return nullptr;
  }
}

// Our loader's record with no program read after it.
ReadResult unread_turbo(RecordingReader& r) {
  r.loader_unread = false;
  ReadResult result{ReadStatus::turbo_unread, 0};
  result.tape.present = true;
  result.tape.at_us = result.tape.end_us = r.unread_at_us;
  result.tape.channel = static_cast<unsigned>(r.samples.channel) + 1;
  result.tape.channels = r.samples.format.channels;
  result.tape.pulse_unit_us = r.samples.pulses.unit_us;
  result.goes_on = true;
  return result;
}

}  // namespace

namespace {

// The next program of the recording or pulse file the reader was started on.
ReadResult read_next_program(ByteSource& input, ImageRecord& record, ReaderState& state) {
  RecordingReader& r = *state.recording;
  const DecodedProgram* program = next_program(r, input);
  if (r.loader_unread) return unread_turbo(r);
  if (program == nullptr) return {ReadStatus::no_tape_signal, 0};
  ReadResult result{status_of(program->problem), 0};
  result.tape.present = program->problem != TapeProblem::no_signal;
  // The decoder's times are from where it was started.
  result.tape.at_us = r.origin_us + program->at_us;
  // A leader heard from the decoder's start began before it.
  if (r.leader_known && program->at_us <= r.origin_us - r.leader_from_us) result.tape.at_us = r.leader_from_us;
  r.leader_known = false;
  result.tape.end_us = r.origin_us + program->end_us;
  result.tape.data_from_us = r.origin_us + program->data_from_us;
  result.tape.data_to_us = r.origin_us + program->data_to_us;
  result.tape.inverted = program->inverted;
  result.tape.block_once = program->block_once;
  result.tape.copies_differ = program->copies_differ;
  result.tape.channel = static_cast<unsigned>(r.samples.channel) + 1;
  result.tape.channels = r.samples.format.channels;
  result.tape.pulse_unit_us = r.samples.pulses.unit_us;
  result.tape.header = program->header_copy;
  result.tape.data = program->data_copy;
  if (r.program_signal != nullptr && program->short_pulse_us > 0) {
    // Our loader before it tells its signal, whatever the widths measured
    // (a pulse file's 50 us units hold 3x pulses only roughly).
    result.tape.signal = r.program_signal;
    result.tape.speed = short_pulse_us(r.program_signal->pulses) / program->short_pulse_us;
  } else if (program->short_pulse_us > 0) {
    bool custom = false;
    result.tape.signal = &signal_read(program->short_pulse_us, program->header_once, state.family, program->widths,
                                      custom, result.tape.speed);
    if (custom) result.tape.custom = program->widths;
  }
  result.goes_on = program->problem == TapeProblem::header_damaged || program->problem == TapeProblem::data_damaged ||
                   program->problem == TapeProblem::no_data_block || program->problem == TapeProblem::only_end ||
                   program->problem == TapeProblem::headerless;
  if (program->salvaged) {
    result.tape.salvaged = true;
    result.tape.doubtful_count = program->doubtful_count;
    std::memcpy(result.tape.doubtful, program->doubtful, sizeof program->doubtful);
  }
  const bool block_only = program->problem == TapeProblem::only_end || program->problem == TapeProblem::headerless;
  if (block_only && program->size > 0) {
    // The block's bytes alone, as a record with no values.
    result.tape.block_only = true;
    result.tape.checksum_right = program->checksum_right;
    record.ATTR = record.DTADR = record.EXADR = 0;
    record.SIZE = static_cast<std::int32_t>(program->size);
    record.name[0] = '\0';
    std::memcpy(record.data, program->data, program->size);
    result.length = program->size;
  } else if (result.status == ReadStatus::accepted || program->salvaged) {
    // The program is an mzt file: header block, then data block.
    std::memcpy(r.file, program->header, kTapeHeaderSize);
    std::memcpy(r.file + kTapeHeaderSize, program->data, program->size);
    ByteSource file;
    source_from_memory(file, r.file, kTapeHeaderSize + program->size);
    const ReadResult read = mzt_read(file, record);
    result.length = read.length;
    result.own_header = r.file;
  }
  drop_program(r.decoder);
  r.program_given = false;
  r.awaiting_turbo = false;
  return result;
}

}  // namespace

ReadResult wav_read_next(ByteSource& input, ImageRecord& record, ReaderState& state) {
  record.SIZE = 0;
  if (state.recording == nullptr) {
    const ReadResult started = start_recording_reader(input, state);
    if (started.status != ReadStatus::accepted) return started;
  }
  return read_next_program(input, record, state);
}

ReadResult pulse_file_read_next(ByteSource& input, ImageRecord& record, ReaderState& state, unsigned unit_us) {
  record.SIZE = 0;
  if (state.recording == nullptr) {
    const ReadResult started = start_pulse_file_reader(input, state, unit_us);
    if (started.status != ReadStatus::accepted) return started;
  }
  return read_next_program(input, record, state);
}

bool wav_program_follows(ByteSource& input, ReaderState& state) {
  if (state.recording == nullptr) return false;
  RecordingReader& r = *state.recording;
  const DecodedProgram* program = next_program(r, input);
  return r.loader_unread || (program != nullptr && program->problem != TapeProblem::no_signal);
}
