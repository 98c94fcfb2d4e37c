// The bench's CPU, memory and tape.
#include "turbo/turbo_bench.h"

#include <z80ex/z80ex.h>

#include <cstring>

namespace {

// The stack grows down from 10F0h and the buffer runs up from it, so they share the address
// without overlapping. The halt is at 0003h because the call before it takes three bytes.
constexpr unsigned kTapePort = 0xE002, kLoaderAt = 0x1200, kStack = 0x10F0, kBuffer = 0x10F0, kMonitorHalt = 0x0003;

struct Machine {
  std::vector<unsigned char> memory = std::vector<unsigned char>(65536, 0);
  const BenchTape* tape = nullptr;
  double start_s = 0, clock = 0;
  std::uint64_t t_states = 0;  // before the instruction being run
  Z80EX_CONTEXT* cpu = nullptr;
};

// The T-states already spent inside the current instruction count too, so a port read sees the
// level at its own moment. The start is in real seconds and is scaled by the speed as well: start
// 0.5, one second run, speed 1.08 gives 1.62.
double tape_seconds(const Machine& m) {
  const double at = m.start_s + static_cast<double>(m.t_states + z80ex_op_tstate(m.cpu)) / m.clock;
  return at * m.tape->speed;
}

bool level(const Machine& m) {
  const double sample = tape_seconds(m) * m.tape->rate;
  const std::size_t index = static_cast<std::size_t>(sample);
  // Past the last sample the tape reads low, or high when inverted.
  const bool high = index < m.tape->high.size() && m.tape->high[index];
  return high != m.tape->inverted;
}

Z80EX_BYTE read_memory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* context) {
  const Machine& m = *static_cast<Machine*>(context);
  if (address == kTapePort) return static_cast<Z80EX_BYTE>(0x10 | (level(m) ? 0x20 : 0));
  return m.memory[address];
}

void write_memory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* context) {
  Machine& m = *static_cast<Machine*>(context);
  if (address >= 0x1000) m.memory[address] = value;  // below: the monitor's ROM
}

Z80EX_BYTE read_port(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
void write_port(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE interrupt_vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

unsigned word_at(const std::vector<unsigned char>& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }

}  // namespace

BenchTape tape_of_wav(const std::vector<unsigned char>& wav) {
  BenchTape tape;
  if (wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
    return tape;
  }
  std::size_t at = 12;
  // Zero until the format chunk is read, so a data chunk ahead of it is stepped over.
  unsigned bits = 0, channels = 0;
  while (at + 8 <= wav.size()) {
    const std::size_t length = word_at(wav, at + 4) | static_cast<std::size_t>(word_at(wav, at + 6)) << 16;
    const unsigned char* body = wav.data() + at + 8;
    if (std::memcmp(wav.data() + at, "fmt ", 4) == 0) {
      channels = body[2] | body[3] << 8;
      tape.rate = word_at(wav, at + 12) | word_at(wav, at + 14) << 16;
      bits = body[14] | body[15] << 8;
    } else if (std::memcmp(wav.data() + at, "data", 4) == 0 && channels == 1 && (bits == 8 || bits == 16)) {
      // A data length that runs past the file's end is cut to the bytes there are.
      const std::size_t end = at + 8 + length < wav.size() ? at + 8 + length : wav.size();
      for (std::size_t i = at + 8; i + bits / 8 <= end; i += bits / 8) {
        // The midpoint, 80h here and 0 in 16 bits, counts as low, so silence is a run of one
        // level.
        if (bits == 8) tape.high.push_back(wav[i] > 0x80);
        else tape.high.push_back(static_cast<std::int16_t>(word_at(wav, i)) > 0);
      }
      return tape;
    }
    // Chunks are padded to an even length: one of 5 bytes moves on by 14.
    at += 8 + length + (length & 1);
  }
  return tape;
}

// Counts samples of equal level, high or low. At 44100 Hz a run of 22050 is enough, but only an
// edge after it ends the pause; with none the result is 0. The time is at recorded speed, so a
// caller with another speed divides by it.
double end_of_first_pause(const BenchTape& tape) {
  const std::size_t least = tape.rate / 2;
  std::size_t run = 0;
  bool last = false;
  for (std::size_t i = 0; i < tape.high.size(); ++i) {
    run = i > 0 && tape.high[i] == last ? run + 1 : 1;
    last = tape.high[i];
    if (run >= least && i + 1 < tape.high.size() && tape.high[i + 1] != last) {
      return static_cast<double>(i + 1) / tape.rate;
    }
  }
  return 0;
}

BenchRun run_turbo_loader(const std::vector<unsigned char>& body, const BenchTape& tape, double start_s, double clock,
                          unsigned exec) {
  Machine m;
  m.tape = &tape;
  m.start_s = start_s;
  m.clock = clock;
  const unsigned char monitor[] = {0xCD, kLoaderAt & 0xFF, kLoaderAt >> 8, 0x76};  // call 1200h, halt
  // Copied straight in, since write_memory drops anything below 1000h.
  std::memcpy(m.memory.data(), monitor, sizeof monitor);
  std::memcpy(m.memory.data() + kLoaderAt, body.data(), body.size());
  m.cpu = z80ex_create(read_memory, &m, write_memory, &m, read_port, &m, write_port, &m, interrupt_vector, &m);
  z80ex_set_reg(m.cpu, regSP, kStack);
  BenchRun run;
  const double tape_end = static_cast<double>(tape.high.size()) / tape.rate + 2.0;
  // Tells the program's start from the loader's own: exec may be 1200h, which the monitor's call
  // reaches first, with the last address 0 and so outside the buffer.
  unsigned last_pc = 0;
  while (tape_seconds(m) < tape_end) {
    const unsigned pc = z80ex_get_reg(m.cpu, regPC);
    // The program starts from the loader's reading part, in the header buffer.
    if (pc == exec && last_pc >= kBuffer && last_pc < kBuffer + 128) {
      run.end = BenchEnd::started;
      break;
    }
    last_pc = pc;
    if (pc == kMonitorHalt) {
      run.end = BenchEnd::returned;
      break;
    }
    m.t_states += static_cast<std::uint64_t>(z80ex_step(m.cpu));
  }
  // Needs the CPU for its T-states, so it comes before the destroy.
  run.seconds = tape_seconds(m);
  z80ex_destroy(m.cpu);
  run.memory = std::move(m.memory);
  return run;
}
