// Helpers of the tape layer's tests: a program, its recording as our writer
// makes it (in memory), and what the decoder reads from samples.
#ifndef TAPE_TAPE_TEST_SUPPORT_H_
#define TAPE_TAPE_TEST_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tape/decoder.h"
#include "tape/riff.h"
#include "tape/signal_writer.h"

using ByteVector = std::vector<unsigned char>;

// A program: its 128-byte mzt header (attribute 01, the name, the size,
// load and execution address 1200h) and its data.
struct TestProgram {
  ByteVector header, data;
};

inline TestProgram test_program(const std::string& name, std::size_t size, unsigned seed) {
  TestProgram p{ByteVector(kTapeHeaderSize, 0), ByteVector(size)};
  p.header[0] = 0x01;
  for (std::size_t i = 0; i < 17; ++i) p.header[1 + i] = i < name.size() ? static_cast<unsigned char>(name[i]) : 0x0D;
  p.header[18] = static_cast<unsigned char>(size & 0xFF), p.header[19] = static_cast<unsigned char>(size >> 8);
  p.header[21] = 0x12, p.header[23] = 0x12;
  for (std::size_t i = 0; i < size; ++i) p.data[i] = static_cast<unsigned char>((i * 37 + seed) & 0xFF);
  return p;
}

inline bool append_bytes(const unsigned char* bytes, std::size_t length, void* context) {
  auto* out = static_cast<ByteVector*>(context);
  out->insert(out->end(), bytes, bytes + length);
  return true;
}

// The WAV file of these programs in `signal` at `rate`.
inline ByteVector recording_of(const std::vector<TestProgram>& programs, const TapeSignal& signal, unsigned rate) {
  std::vector<TapeProgram> list;
  for (const TestProgram& p : programs) list.push_back({p.header.data(), p.data.data(), p.data.size()});
  ByteVector wav;
  auto writer = std::make_unique<SignalWriter>();
  write_recording(*writer, signal, list.data(), list.size(), rate, append_bytes, &wav);
  return wav;
}

// The 8-bit samples of one of our WAV files as 16 bits.
inline std::vector<std::int16_t> samples_of(const ByteVector& wav) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = kWavHeaderSize; i < wav.size(); ++i) {
    samples.push_back(static_cast<std::int16_t>((wav[i] - 128) * 256));
  }
  return samples;
}

// A block as the tape carries it: its bytes, then its checksum (the 1 bits,
// high byte first).
inline ByteVector with_checksum(const ByteVector& bytes) {
  unsigned ones = 0;
  for (unsigned char b : bytes) ones += static_cast<unsigned>(__builtin_popcount(b));
  ByteVector all = bytes;
  all.push_back(static_cast<unsigned char>(ones >> 8 & 0xFF));
  all.push_back(static_cast<unsigned char>(ones & 0xFF));
  return all;
}

// What the decoder read of a program.
struct ReadProgram {
  TapeProblem problem;
  std::uint64_t at_us;
  BlockRead header_copy, data_copy;
  double short_pulse_us;
  bool header_once;
  ByteVector header, data;
  PulseWidths widths = {0, 0, 0, 0};  // measured in the header's lead-in
};

inline bool operator==(const ReadProgram& a, const ReadProgram& b) {
  return a.problem == b.problem && a.at_us == b.at_us && a.header_copy == b.header_copy && a.data_copy == b.data_copy &&
         a.short_pulse_us == b.short_pulse_us && a.header_once == b.header_once && a.header == b.header &&
         a.data == b.data;
}

// Every program the decoder reads from `samples` taken `rate` times a
// second, fed in pieces of `piece` samples.
inline std::vector<ReadProgram> decode(const std::vector<std::int16_t>& samples, double rate,
                                       std::size_t piece = 16384) {
  auto decoder = std::make_unique<TapeDecoder>();
  start_decoding(*decoder, rate, decoder_kernels());
  std::vector<ReadProgram> read;
  auto take = [&] {
    while (const DecodedProgram* p = ready_program(*decoder)) {
      ReadProgram r{p->problem, p->at_us, p->header_copy, p->data_copy, p->short_pulse_us, p->header_once,
                    {},         {},       p->widths};
      if (p->problem != TapeProblem::no_signal) r.header.assign(p->header, p->header + kTapeHeaderSize);
      if (p->problem == TapeProblem::none) r.data.assign(p->data, p->data + p->size);
      read.push_back(r);
      drop_program(*decoder);
    }
    take_too_fast_tone(*decoder);  // read on at this rate
  };
  std::size_t at = 0;
  while (at < samples.size()) {
    const std::size_t length = samples.size() - at < piece ? samples.size() - at : piece;
    std::size_t used = 0;
    while (used < length) {
      used += feed_samples(*decoder, samples.data() + at + used, length - used);
      take();
    }
    at += length;
  }
  finish_decoding(*decoder);
  take();
  return read;
}

#endif  // TAPE_TAPE_TEST_SUPPORT_H_
