// mcconv's turbo loader (loader/turbo.asm), as the build assembled it: one
// body for each CPU clock and speed. Saved at the standard speed as an
// ordinary program at 1200h, it reads the program after it in the turbo
// signal.
#ifndef TAPE_TURBO_LOADER_H_
#define TAPE_TURBO_LOADER_H_

#include <cstddef>

struct LoaderBody {
  const unsigned char* bytes;
  std::size_t size;
};

// Its load and execution address.
constexpr unsigned kTurboLoaderAddress = 0x1200;

// For the MZ-700, 800 and 1500 (3.5 MHz) at 2 and 3 times the standard
// speed, and for the MZ-80K and 80A (2 MHz) at 2 times.
extern const LoaderBody kTurboLoader_mz700_2x, kTurboLoader_mz700_3x, kTurboLoader_mz80k_2x;

#endif  // TAPE_TURBO_LOADER_H_
