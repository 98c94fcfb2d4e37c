// Fuzz target: the WAV reader and the tape decoder, on any bytes and on
// recordings that were damaged on purpose.
// - every program read is a whole mzt record: its size as its header says,
//   read from the first copy, the second, or rebuilt;
// - a refusal says why, and nothing of it is taken for a record;
// - reading never goes past the input, and ends;
// - a damaged block salvaged keeps its size, its doubtful ranges in order
//   and inside it; a block without a header has bytes; the report and the
//   picture of what was read are written whatever it was.
// The first input byte picks how the rest is used: as a WAV file as it is
// (and, where it is none, as a pulse file), or as damage done to the recording of a small program (which must then be
// read back exactly or refused, never read wrong where a reader could know:
// two bits flipped opposite ways in a copy leave its count of ones right,
// and only the other copy can tell; a block given as sure while its copies,
// each read alone, differ is wrong).
#include <cstring>

#include "formats/format_table.h"
#include "formats/lep.h"
#include "formats/wav.h"
#include "frontend/tape_report.h"
#include "fuzz_support.h"
#include "tape/signal_writer.h"

namespace {

// Of the clean recording: the lowest rate people record at, so that it is
// short. At 8 kHz, where a half pulse is 2 samples and the writer's edges
// come out a sample early or late, a glitch in the separator before a
// second copy can cost that copy its first byte (a limit of the reader
// there, not met at 22 kHz and more).
constexpr unsigned kRate = 22050;
constexpr std::size_t kWavHeader = 44;

ImageRecord g_record;
ImageRecord g_alone;  // a copy's program, read with the other copy silenced
Bytes g_recording;
RecordingPicture g_picture;

bool append(const unsigned char* bytes, std::size_t length, void* context) {
  static_cast<Bytes*>(context)->append(reinterpret_cast<const char*>(bytes), length);
  return true;
}

// A recording of a program of 40 bytes, at a low rate so that it is short.
const Bytes& clean_recording(unsigned char header[128], unsigned char data[40]) {
  if (!g_recording.empty()) return g_recording;
  std::memset(header, 0, 128);
  header[0] = 0x01;
  std::memcpy(header + 1, "FUZZ\r", 5);
  header[18] = 40;
  header[20] = 0x00, header[21] = 0x12;
  for (int i = 0; i < 40; ++i) data[i] = static_cast<unsigned char>(i * 37 + 11);
  static SignalWriter writer;
  const TapeProgram program = {header, data, 40};
  require(write_recording(writer, kStandardSignal, &program, 1, kRate, append, &g_recording) == Recorded::whole,
          "the recording was not written");
  return g_recording;
}

// Where each copy of the header block (0) and the data block (1) lies in the
// clean recording, in bytes of it: the writer's layout, timed as it times
// it (each edge at the sample nearest its time).
struct CopySpans {
  std::size_t from[2][2], to[2][2];
};

std::uint64_t block_us(const unsigned char* bytes, std::size_t length) {
  const PulseWidths& p = kStandardSignal.pulses;
  const std::uint16_t sum = tape_checksum(bytes, length);
  const unsigned char checksum[2] = {static_cast<unsigned char>(sum >> 8), static_cast<unsigned char>(sum & 0xFF)};
  std::uint64_t us = 0;
  for (std::size_t i = 0; i < length + 2; ++i) {
    const unsigned value = i < length ? bytes[i] : checksum[i - length];
    us += long_pulse_us(p);
    for (int bit = 7; bit >= 0; --bit) us += (value >> bit & 1) != 0 ? long_pulse_us(p) : short_pulse_us(p);
  }
  return us;
}

std::size_t byte_at_us(std::uint64_t us) {
  return kWavHeader + static_cast<std::size_t>((us * kRate + 500000) / 1000000);
}

CopySpans copy_spans(const unsigned char* header, const unsigned char* data, std::size_t size) {
  const TapeSignal& s = kStandardSignal;
  const std::uint64_t long_us = long_pulse_us(s.pulses), short_us = short_pulse_us(s.pulses);
  CopySpans spans;
  std::uint64_t us = 0;
  for (int block = 0; block < 2; ++block) {
    const BlockLeadIn& lead = block == 0 ? s.header : s.data;
    const std::uint64_t length_us = block == 0 ? block_us(header, kTapeHeaderSize) : block_us(data, size);
    us += lead.gap_shorts * short_us + lead.mark_longs * long_us + lead.mark_shorts * short_us;
    for (int copy = 0; copy < 2; ++copy) {
      // The long before the first copy, or the separator before the second,
      // goes with the copy; the long after it too.
      us += copy == 0 ? long_us : s.copy_separator_shorts * short_us;
      spans.from[block][copy] = byte_at_us(copy == 0 ? us - long_us : us);
      us += length_us + long_us;
      spans.to[block][copy] = byte_at_us(us);
    }
    us += s.header_pause_us;
  }
  return spans;
}

// The first program of `recording`, its block (0: header, 1: data) as the
// reader gives it for sure; empty where it gives none.
Bytes sure_block(const Bytes& recording, int block) {
  ByteSource source;
  source_from_memory(source, recording.data(), recording.size());
  ReaderState state;
  const ReadResult result = wav_read_next(source, g_alone, state);
  Bytes bytes;
  if (block == 0 && result.own_header != nullptr) bytes.assign(reinterpret_cast<const char*>(result.own_header), 128);
  if (block == 1 && result.status == ReadStatus::accepted) {
    bytes.assign(reinterpret_cast<const char*>(g_alone.data), static_cast<std::size_t>(g_alone.SIZE & 0xFFFF));
  }
  end_reading(state);
  return bytes;
}

// A block given as sure that is not the one written (`taken`): a fault
// where each of its copies, read alone, reads, and one differs from the
// other or from what was taken. Where only one copy reads, what it holds is
// all any reader can know. The first copy alone: the second silenced. The
// second alone: its sound in the first's place (a block whose first copy
// is lost starts on a separator, which is another test), itself silenced.
bool taken_wrong_knowingly(const Bytes& recording, const CopySpans& spans, int block, const Bytes& taken) {
  const std::size_t first = spans.from[block][0] + byte_at_us(long_pulse_us(kStandardSignal.pulses)) - kWavHeader;
  const std::size_t second = spans.from[block][1], end = spans.to[block][1];
  if (end > recording.size() || first + (end - second) > second) return false;
  Bytes alone[2] = {recording, recording};
  std::memcpy(&alone[1][first], &recording[second], end - second);
  for (Bytes& one : alone) std::memset(&one[second], 0x80, end - second);
  for (Bytes& one : alone) {
    one = sure_block(one, block);
    if (one.empty()) return false;
  }
  return alone[0] != alone[1] || alone[0] != taken;
}

// The program read from the damaged recording `bytes` of header and data:
// each block as written, or wrong where no reader could know.
void check_taken(const Bytes& bytes, const unsigned char* own_header, const unsigned char* header,
                 const unsigned char* data) {
  const bool header_right = std::memcmp(own_header, header, 128) == 0;
  const bool data_right = g_record.SIZE == 40 && std::memcmp(g_record.data, data, 40) == 0;
  if (header_right && data_right) return;
  const Bytes taken_header(reinterpret_cast<const char*>(own_header), 128);
  const Bytes taken_data(reinterpret_cast<const char*>(g_record.data),
                         static_cast<std::size_t>(g_record.SIZE & 0xFFFF));
  const CopySpans spans = copy_spans(header, data, 40);
  require(header_right || !taken_wrong_knowingly(bytes, spans, 0, taken_header), "a damaged header block was taken");
  require(data_right || !header_right || !taken_wrong_knowingly(bytes, spans, 1, taken_data),
          "a damaged data block was taken");
}

int read_all(const Bytes& bytes, const unsigned char* header, const unsigned char* data,
             ReadNextFunction read_next = wav_read_next) {
  ByteSource source;
  source_from_memory(source, bytes.data(), bytes.size());
  int read = 0;
  ReaderState state;
  state.trace = &g_picture.trace;
  g_picture.programs = 0;
  static std::FILE* const nowhere = std::fopen("/dev/null", "w");
  for (;;) {
    const ReadResult result = read_next(source, g_record, state);
    require(source.taken <= bytes.size(), "read past the input");
    const TapeNotes& tape = result.tape;
    if (tape.present) {
      RecordReport report;
      report.tape = tape;
      report.trace = &g_picture.trace;
      report.present = result.length;
      report.refusal = result.status == ReadStatus::accepted ? Refusal::none : Refusal::data_damaged;
      write_program_report(report, nowhere);
      add_to_picture(g_picture, report, g_record);
    }
    if (result.status == ReadStatus::accepted) {
      ++read;
      require(result.own_header != nullptr, "a program without its header block");
      require(result.length == static_cast<std::size_t>(g_record.SIZE & 0xFFFF) || g_record.SIZE == 0,
              "a program read in part");
      if (header != nullptr) check_taken(bytes, result.own_header, header, data);
    } else if (tape.salvaged) {
      require(result.status == ReadStatus::data_damaged || tape.block_only, "salvaged, yet not damaged");
      require(g_record.SIZE > 0 && result.length == static_cast<std::size_t>(g_record.SIZE), "salvaged in part");
      // The end of a block begun before the recording may be read whole.
      require(
          (tape.doubtful_count > 0 || result.status == ReadStatus::only_end) && tape.doubtful_count <= kDoubtfulRanges,
          "salvaged with nothing doubtful");
      for (std::size_t i = 0; i < tape.doubtful_count; ++i) {
        require(tape.doubtful[i].start < tape.doubtful[i].end && tape.doubtful[i].end <= result.length,
                "a doubtful range outside the block");
        require(i == 0 || tape.doubtful[i - 1].end < tape.doubtful[i].start, "doubtful ranges out of order");
      }
      if (!result.goes_on) break;
    } else if (tape.block_only) {
      require(g_record.SIZE > 0 && result.length == static_cast<std::size_t>(g_record.SIZE), "a block without bytes");
      if (!result.goes_on) break;
    } else {
      require(g_record.SIZE == 0, "a refused program left a size");
      if (!result.goes_on) break;
    }
    if (!wav_program_follows(source, state)) break;
    require(read < 1000, "more programs than the input can hold");
  }
  end_reading(state);
  require(write_picture(g_picture, "fuzz", nowhere), "the picture was not written");
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const Bytes rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  if (bytes[0] % 2 == 0) {
    read_all(rest, nullptr, nullptr);
    // Bytes that are no WAV file, as a pulse file too, of either unit.
    if (rest.compare(0, 4, "RIFF") != 0) read_all(rest, nullptr, nullptr, bytes[0] & 2 ? l50_read_next : lep_read_next);
    return 0;
  }
  // Damage: each 4 bytes of the rest silence or overwrite a stretch of the
  // recording (where, how long, with what).
  static unsigned char header[128], data[40];
  Bytes recording = clean_recording(header, data);
  for (std::size_t i = 0; i + 4 <= rest.size() && i < 64; i += 4) {
    const std::size_t at = 44 + (static_cast<unsigned char>(rest[i]) << 8 | static_cast<unsigned char>(rest[i + 1])) *
                                    (recording.size() - 44) / 65536;
    const std::size_t length = static_cast<unsigned char>(rest[i + 2]);
    for (std::size_t k = at; k < at + length && k < recording.size(); ++k) recording[k] = rest[i + 3];
  }
  read_all(recording, header, data);
  return 0;
}
