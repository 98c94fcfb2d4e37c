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
  unsigned clock_10khz;  // the CPU's clock it counts its delay for, in 10 kHz
  unsigned look_us;      // from a pulse's rising edge to its look at the level
};

// Its load and execution address.
constexpr unsigned kTurboLoaderAddress = 0x1200;

// Where it places a program, as turbo.asm's USER and TOP say: from the
// start of the user area up to the screen, the last byte at CFFFh. It
// stops with NO ROOM for a program that does not lie wholly there.
constexpr unsigned kTurboRoomFrom = 0x1200, kTurboRoomEnd = 0xD000;
inline bool turbo_loader_places(unsigned load, unsigned size) {
  return load >= kTurboRoomFrom && load + size <= kTurboRoomEnd;
}

// Its wait for a rising edge polls the level every 43 T-states, so it
// looks up to one poll's time after `look_us`.
constexpr unsigned kTurboPollStates = 43;

// For the MZ-700, 800 and 1500 (3.5 MHz) at 2 and 3 times the standard
// speed, and for the MZ-80K and 80A (2 MHz) at 2 times.
extern const LoaderBody kTurboLoader_mz700_2x, kTurboLoader_mz700_3x, kTurboLoader_mz80k_2x;

#endif  // TAPE_TURBO_LOADER_H_
