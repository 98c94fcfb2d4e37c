// A model of what a cassette chain does to the tape's sound: a deck's band,
// head azimuth, print-through, tape saturation, a level control pumping,
// mains hum, flutter, drifting speed, dropouts, hiss, phase shift. Each is
// a step over samples (-1 to 1, at `rate`); a chain is a list of them,
// applied in order. Noise comes from a seeded generator of its own, so a
// case gives the same sound on every machine.
#ifndef TESTS_CASSETTE_MODEL_H_
#define TESTS_CASSETTE_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

using Wave = std::vector<double>;  // samples from -1 to 1

enum class Fault {
  band,           // a = low edge (Hz), b = high edge (Hz): 2nd-order high- and low-pass
  azimuth,        // a = the head's skew in microseconds: a mean over that span
  print_through,  // a = level (dB), b = delay (s): an echo before and after
  saturation,     // a = drive: tanh of the sound times it, scaled back to the peak
  pumping,        // a = depth (dB), b = rate (Hz): the level swings from 0 to -a dB
  hum,            // a = level (dB of the peak), b = mains (Hz), with its third harmonic
  flutter,        // a = depth (fraction of the speed), b = rate (Hz)
  drift,          // a = speed at the start, b = speed at the end
  speed,          // a = speed throughout
  dip,            // a = level (dB), b = length (s), c = start (s); soft edges of 5 ms
  hiss,           // a = level (dB below the sound's RMS)
  phase,          // a = corner (Hz) of a first-order all-pass
};

struct Step {
  Fault fault;
  double a, b, c;
};

// The samples of a 16-bit or 8-bit PCM mono WAV, as written by this
// program (a 44-byte header), and a 16-bit mono WAV of `sound`.
Wave sound_of_wav(const std::string& wav);
std::string wav_of_sound(const Wave& sound, unsigned rate);

// `sound` at `rate` through `chain`, noise from `seed`.
Wave through_chain(Wave sound, double rate, const std::vector<Step>& chain, std::uint32_t seed);

#endif  // TESTS_CASSETTE_MODEL_H_
