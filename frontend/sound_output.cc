// The sound, written through the output file.
#include "frontend/sound_output.h"

#include "formats/tape_signal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// One writer serves every call of write_sound, so two sounds cannot be written at the same time.
SignalWriter g_writer;

struct SinkState {
  OutputFile* output;
  int error;
};

bool write_to_output(const unsigned char* bytes, std::size_t length, void* context) {
  auto* state = static_cast<SinkState*>(context);
  if (write_output(*state->output, bytes, length, nullptr, 0)) return true;
  // errno is kept at once, before a later call can change it. A false return with state.error
  // still 0 therefore means that no write failed.
  state->error = errno;
  return false;
}

// Makes room for `needed` units of `unit` bytes, taking twice that so that repeated adding seldom
// reallocates: needing 300 with room for 200 gives 600. On failure the old block and room stay
// valid.
bool grow(void*& block, std::size_t& room, std::size_t needed, std::size_t unit) {
  if (needed <= room) return true;
  const std::size_t wanted = needed * 2;
  void* grown = std::realloc(block, wanted * unit);
  if (grown == nullptr) return false;
  block = grown;
  room = wanted;
  return true;
}

}  // namespace

bool write_sound(OutputFile& output, const TapeProgram* programs, std::size_t count, unsigned rate, int& error) {
  SinkState state = {&output, 0};
  const Recorded recorded = write_recording(g_writer, programs, count, rate, write_to_output, &state);
  error = state.error;
  return recorded == Recorded::whole;
}

bool add_program(ProgramList& list, const RecordBytes& bytes) {
  const std::size_t length = bytes.header_length + bytes.size;
  void* block = list.bytes;
  void* sizes = list.sizes;
  if (!grow(block, list.room, list.length + length, 1)) return false;
  // Stored before the second grow, because realloc may have moved the block; if that grow fails,
  // the list still owns the right pointer and its old contents.
  list.bytes = static_cast<unsigned char*>(block);
  if (!grow(sizes, list.size_room, list.count + 1, sizeof(std::size_t))) return false;
  list.sizes = static_cast<std::size_t*>(sizes);
  std::memcpy(list.bytes + list.length, bytes.header, bytes.header_length);
  std::memcpy(list.bytes + list.length + bytes.header_length, bytes.data, bytes.size);
  list.sizes[list.count++] = bytes.size;
  list.length += length;
  return true;
}

bool settle_programs(ProgramList& list) {
  // The programs point into list.bytes, which a later add_program may move, so this has to be run
  // again after any further adding.
  std::free(list.programs);
  list.programs = static_cast<TapeProgram*>(std::malloc((list.count + 1) * sizeof(TapeProgram)));
  if (list.programs == nullptr) return false;
  const unsigned char* at = list.bytes;
  for (std::size_t i = 0; i < list.count; ++i) {
    list.programs[i] = {at, at + kTapeHeaderSize, list.sizes[i]};
    // Steps by kTapeHeaderSize, so each header added must have had exactly that length.
    at += kTapeHeaderSize + list.sizes[i];
  }
  return true;
}

void free_programs(ProgramList& list) {
  std::free(list.bytes);
  std::free(list.sizes);
  std::free(list.programs);
  list = ProgramList();
}
