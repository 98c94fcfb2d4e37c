// Pulse files, through the recording's reader.
#include "formats/lep.h"

#include "formats/wav.h"
#include "tape/pulse_file.h"
#include "tape/pulse_frames.h"

namespace {

ReadResult recognise_in(ByteSource& input, unsigned unit_us) {
  // Asks for a full buffer so the check sees as many runs as it can. A shorter input is still
  // judged, on the `length` bytes there are, and none are consumed, so reading starts at the
  // first.
  const std::size_t length = source_ensure(input, kSourceBufferSize);
  if (looks_like_pulse_file(input.next, length, unit_us)) return {ReadStatus::accepted, 0};
  return {ReadStatus::implausible, 0};
}

}  // namespace

ReadResult lep_recognise(ByteSource& input) { return recognise_in(input, kLepUnitUs); }
ReadResult l50_recognise(ByteSource& input) { return recognise_in(input, kL50UnitUs); }

ReadResult lep_read_next(ByteSource& input, ImageRecord& record, ReaderState& state) {
  // The unit goes in on every call, and `state` must be the same one from record to record of an
  // input.
  return pulse_file_read_next(input, record, state, kLepUnitUs);
}

ReadResult l50_read_next(ByteSource& input, ImageRecord& record, ReaderState& state) {
  return pulse_file_read_next(input, record, state, kL50UnitUs);
}
