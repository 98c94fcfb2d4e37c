// A bare Z80 (libz80ex) standing for an MZ machine whose monitor has just
// loaded our turbo loader's record: the loader's body at 1200h, the stack
// at 10F0h, a call to 1200h at 0000h and a halt after it (the monitor, for
// a loader that returns). The tape's level is bit 5 of E002h, taken from
// the recording at the CPU's T-states over its clock.
#ifndef TESTS_TURBO_TURBO_BENCH_H_
#define TESTS_TURBO_TURBO_BENCH_H_

#include <cstddef>
#include <cstdint>
#include <vector>

// A recording as the bench plays it: its levels, one a sample.
struct BenchTape {
  std::vector<bool> high;
  unsigned rate = 0;
  double speed = 1.0;     // 1.08: the tape plays 8 % fast
  bool inverted = false;  // the low half of each pulse first
};

// The levels of a WAV file's bytes: PCM, mono, 8 or 16 bits. Empty when it
// is not one.
BenchTape tape_of_wav(const std::vector<unsigned char>& wav);

enum class BenchEnd : unsigned char { started, returned, ran_out };

struct BenchRun {
  BenchEnd end = BenchEnd::ran_out;
  std::vector<unsigned char> memory;  // 64 KiB, as the run left it
  double seconds = 0;                 // of tape played when it ended
};

// Runs the loader `body` from the tape, played from `start_s` seconds in,
// at `clock` Hz, until the CPU reaches `exec` (started), the monitor's halt
// (returned), or the tape's end and two seconds more (ran_out).
BenchRun run_turbo_loader(const std::vector<unsigned char>& body, const BenchTape& tape, double start_s, double clock,
                          unsigned exec);

// Seconds into the tape at which the first silence of half a second or
// more ends (the pause between the loader's header and its body).
double end_of_first_pause(const BenchTape& tape);

#endif  // TESTS_TURBO_TURBO_BENCH_H_
