// Writing records through a sink, and the sound of those gathered.
#include "frontend/record_output.h"

#include <cstdlib>
#include <cstring>

namespace {

// Makes room for `needed` units of `unit` bytes; `room` counts units, not bytes. It asks for twice
// the need, so that adding records one by one seldom moves the block: a need of 1 gives room for
// 2. On failure the old block and its room stay as they were, still the caller's to free.
bool grow(void*& block, std::size_t& room, std::size_t needed, std::size_t unit) {
  if (needed <= room) return true;
  const std::size_t wanted = needed * 2;
  void* grown = std::realloc(block, wanted * unit);
  if (grown == nullptr) return false;
  block = grown;
  room = wanted;
  return true;
}

// Adds a record's mzt bytes (128-byte header) to the list.
bool add_program(ProgramList& list, const RecordBytes& bytes) {
  const std::size_t length = bytes.header_length + bytes.size;
  void* block = list.bytes;
  void* sizes = list.sizes;
  if (!grow(block, list.room, list.length + length, 1)) return false;
  // Stored before the second grow can fail: realloc may have moved the block and freed the old
  // one, and the list must hold the pointer that is now valid.
  list.bytes = static_cast<unsigned char*>(block);
  if (!grow(sizes, list.size_room, list.count + 1, sizeof(std::size_t))) return false;
  list.sizes = static_cast<std::size_t*>(sizes);
  std::memcpy(list.bytes + list.length, bytes.header, bytes.header_length);
  std::memcpy(list.bytes + list.length + bytes.header_length, bytes.data, bytes.size);
  // The count and the length move on only after both blocks have room, so a failed add leaves the
  // earlier programs intact. `sizes` takes the data block alone, without the header.
  list.sizes[list.count++] = bytes.size;
  list.length += length;
  return true;
}

// Points list.programs at their bytes, once all are added.
bool settle_programs(ProgramList& list) {
  // The pointers are made this late because each add may move `bytes`. The one spare entry keeps
  // an empty list from asking malloc for 0 bytes, whose null result would look like a lack of
  // memory.
  std::free(list.programs);
  list.programs = static_cast<TapeProgram*>(std::malloc((list.count + 1) * sizeof(TapeProgram)));
  if (list.programs == nullptr) return false;
  const unsigned char* at = list.bytes;
  for (std::size_t i = 0; i < list.count; ++i) {
    list.programs[i] = {at, at + kTapeHeaderSize, list.sizes[i]};
    // Steps by the fixed header size, so each header added must have been exactly that long.
    at += kTapeHeaderSize + list.sizes[i];
  }
  return true;
}

// The reset to an empty list makes a second call harmless, as when start_output follows
// finish_output.
void free_programs(ProgramList& list) {
  std::free(list.bytes);
  std::free(list.sizes);
  std::free(list.programs);
  list = ProgramList();
}

bool is_sound(const RecordOutput& output) { return writes_sound(*output.target); }

// The sound's bytes, as the one part of each write.
bool sound_to_sink(const unsigned char* bytes, std::size_t length, void* context) {
  // The context here is the RecordOutput itself; the caller's own context is inside it and is
  // passed on to the caller's sink.
  const RecordOutput& output = *static_cast<const RecordOutput*>(context);
  return output.sink(bytes, length, nullptr, 0, output.context);
}

}  // namespace

bool writes_sound(const FormatEntry& target) { return carrier_of(target) != nullptr; }

void start_output(RecordOutput& output, const FormatEntry& target, const TapeSignal& signal, unsigned rate,
                  PartsSink sink, void* context) {
  // Frees what an earlier use left behind, so `output` must be either default-made or used before,
  // never raw memory.
  free_programs(output.programs);
  std::free(output.writer);
  output.writer = nullptr;
  std::free(output.pulses);
  output.pulses = nullptr;
  std::free(output.bytes.encoding);
  output.bytes.encoding = nullptr;
  // A text format's encoding of a record is made here; without room, it writes nothing.
  if (target.encode != nullptr) output.bytes.encoding = static_cast<unsigned char*>(std::malloc(kLongestEncoding));
  output.target = &target;
  output.samples = 0;
  output.signal = &signal;
  output.rate = rate;
  output.sink = sink;
  output.context = context;
}

OutputStep add_to_output(RecordOutput& output, const FormatEntry& source, const char* input, const KeptHeader& kept,
                         const HeaderOverrides& overrides, ImageRecord& record) {
  RecordBytes& bytes = output.bytes;
  edited_record_bytes(source, written_as(*output.target), input, kept, overrides, record, bytes);
  // For the sound the bytes are copied into the list and the sink is not called yet; for the other
  // targets they go to the sink at once.
  if (is_sound(output)) return add_program(output.programs, bytes) ? OutputStep::done : OutputStep::out_of_memory;
  if (output.target->encode != nullptr && bytes.encoding == nullptr) return OutputStep::out_of_memory;
  // With a text format, an empty encoding is the sign that the block could not be written in it.
  if (output.target->encode != nullptr && bytes.size == 0) return OutputStep::wraps;
  return output.sink(bytes.header, bytes.header_length, bytes.data, bytes.size, output.context)
             ? OutputStep::done
             : OutputStep::write_failed;
}

// Needs the records added already, since the list is settled here. The address of `output` goes
// along as the sink's context, so `output` must stay where it is until finish_output.
OutputStep start_sound(RecordOutput& output) {
  ProgramList& list = output.programs;
  std::free(output.writer);
  std::free(output.pulses);
  output.pulses = nullptr;
  // The writer holds 64 KiB of samples: from the heap, not the stack.
  output.writer = static_cast<SignalWriter*>(std::malloc(sizeof(SignalWriter)));
  if (output.writer == nullptr || !settle_programs(list)) return OutputStep::out_of_memory;
  // A pulse file: the recording at one sample a unit, as runs.
  const unsigned unit = output.target->pulse_unit_us;
  if (unit != 0) {
    output.pulses = static_cast<PulseFileSink*>(std::malloc(sizeof(PulseFileSink)));
    if (output.pulses == nullptr) return OutputStep::out_of_memory;
  }
  // A pulse file's rate follows from its unit, and the rate given to start_output is not used for
  // it.
  const unsigned rate = unit != 0 ? pulse_file_rate(unit) : output.rate;
  const Recorded started = unit != 0 ? start_recording(*output.writer, *output.signal, list.programs, list.count, rate,
                                                       to_pulse_file, output.pulses)
                                     : start_recording(*output.writer, *output.signal, list.programs, list.count, rate,
                                                       sound_to_sink, &output);
  // The number of samples is known only after start_recording, and the pulse file's start needs
  // it: hence this order.
  output.samples = output.writer->samples;
  if (unit != 0) start_pulse_file(*output.pulses, output.samples, sound_to_sink, &output);
  return started == Recorded::whole ? OutputStep::done : OutputStep::too_long;
}

// write_samples tells whether the end was reached; a failed write is told apart by the writer's
// own flag. A pulse file is closed off only at the end, and a failure there counts as a failed
// write too.
OutputStep continue_sound(RecordOutput& output, std::uint64_t until, bool& whole) {
  whole = write_samples(*output.writer, until);
  bool failed = output.writer->failed;
  if (whole && output.pulses != nullptr && !finish_pulse_file(*output.pulses)) failed = true;
  return failed ? OutputStep::write_failed : OutputStep::done;
}

OutputStep finish_output(RecordOutput& output, bool write) {
  OutputStep step = OutputStep::done;
  if (write && is_sound(output)) {
    // A player may have started the sound already; then only the rest is made, and UINT64_MAX asks
    // for all of it.
    if (output.writer == nullptr) step = start_sound(output);
    bool whole = false;
    if (step == OutputStep::done) step = continue_sound(output, UINT64_MAX, whole);
  }
  // Reached whatever `step` is, and with `write` false too. The programs go last, after the sound
  // made from them.
  std::free(output.writer);
  output.writer = nullptr;
  std::free(output.pulses);
  output.pulses = nullptr;
  free_programs(output.programs);
  std::free(output.bytes.encoding);
  output.bytes.encoding = nullptr;
  return step;
}
