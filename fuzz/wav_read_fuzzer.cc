// Fuzz target: the WAV reader and the tape decoder, on any bytes and on
// recordings that were damaged on purpose.
// - every program read is a whole mzt record: its size as its header says,
//   read from the first copy, the second, or rebuilt;
// - a refusal says why, and nothing of it is taken for a record;
// - reading never goes past the input, and ends;
// - a damaged block salvaged keeps its size, its doubtful ranges in order
//   and inside it; a block without a header has bytes; the report and the
//   picture of what was read are written whatever it was.
// The first input byte picks how the rest is used: as a WAV file as it is,
// or as damage done to the recording of a small program (which must then be
// read back exactly or refused, never read wrong).
#include <cstring>

#include "formats/format_table.h"
#include "formats/wav.h"
#include "frontend/tape_report.h"
#include "fuzz_support.h"
#include "tape/signal_writer.h"

namespace {

ImageRecord g_record;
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
  require(write_recording(writer, kStandardSignal, &program, 1, 8000, append, &g_recording) == Recorded::whole,
          "the recording was not written");
  return g_recording;
}

// Reads every program of `bytes` as a recording; returns how many were read
// whole, and checks each.
int read_all(const Bytes& bytes, const unsigned char* header, const unsigned char* data) {
  ByteSource source;
  source_from_memory(source, bytes.data(), bytes.size());
  int read = 0;
  ReaderState state;
  state.trace = &g_picture.trace;
  g_picture.programs = 0;
  static std::FILE* const nowhere = std::fopen("/dev/null", "w");
  for (;;) {
    const ReadResult result = wav_read_next(source, g_record, state);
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
      if (header != nullptr) {
        require(std::memcmp(result.own_header, header, 128) == 0, "a damaged header block was taken");
        require(g_record.SIZE == 40 && std::memcmp(g_record.data, data, 40) == 0, "a damaged data block was taken");
      }
    } else if (tape.salvaged) {
      require(result.status == ReadStatus::data_damaged || tape.block_only, "salvaged, yet not damaged");
      require(g_record.SIZE > 0 && result.length == static_cast<std::size_t>(g_record.SIZE), "salvaged in part");
      require(tape.doubtful_count > 0 && tape.doubtful_count <= kDoubtfulRanges, "salvaged with nothing doubtful");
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
