// The Z80, its memory map and the tape input, stepped until the tape ends.
#include "machines/z80_machine.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr unsigned kStatusEnds = 2;  // the count the loader bumps as each program ends
constexpr std::uint64_t kNoRise = ~std::uint64_t{0};

struct Bus {
  const TestMachine* machine;
  unsigned char memory[65536];
  std::size_t rom_size;
  unsigned sample_at;  // the read point's instruction
  LevelCursor tape;
  std::uint64_t t;  // T-states before the instruction being run
  Z80EX_CONTEXT* cpu;
  bool ended;               // the loader counted a program's end
  bool last_high;           // what the last read of the tape gave
  std::uint64_t seen_rise;  // the rise the loader last saw: high after low (a
                            // level high when it starts is none)
  double min_us, max_us;
  std::uint64_t samples_read;
};

// The tape's level now, as the port shows it; at the read point in a block,
// also how long after the rise it saw (the first read high after one low)
// the loader looks: later than the build's span when it came back late.
unsigned char tape_read(Bus& bus) {
  // The read point's read is the instruction at the address the ROM gives at
  // 0002h; while its operand is read, PC has passed its 2 or 3 bytes.
  const unsigned pc = z80ex_get_reg(bus.cpu, regPC);
  const bool at_read_point = pc > bus.sample_at && pc <= bus.sample_at + 3;
  const std::uint64_t t = bus.t + static_cast<unsigned>(z80ex_op_tstate(bus.cpu));
  const unsigned rate = bus.tape.tape->rate;
  const bool high = level_at(bus.tape, t * rate / bus.machine->clock_hz);
  if (high && !bus.last_high) bus.seen_rise = last_rise(bus.tape);
  bus.last_high = high;
  const unsigned state = bus.memory[bus.machine->work];
  if (at_read_point && bus.seen_rise != kNoRise && (state == kReadingHeader || state == kReadingData)) {
    const double us =
        (static_cast<double>(t) / bus.machine->clock_hz - static_cast<double>(bus.seen_rise) / rate) * 1e6;
    if (bus.samples_read == 0 || us < bus.min_us) bus.min_us = us;
    if (bus.samples_read == 0 || us > bus.max_us) bus.max_us = us;
    ++bus.samples_read;
    bus.seen_rise = kNoRise;
  }
  return static_cast<unsigned char>(high ? bus.machine->tape_mask : 0);
}

Z80EX_BYTE read_memory(Z80EX_CONTEXT*, Z80EX_WORD addr, int, void* user) {
  Bus& bus = *static_cast<Bus*>(user);
  const TestMachine& m = *bus.machine;
  if (!m.tape_io && addr == m.tape_port) {
    // Port C: the tape bit, and bit 4, which reads 1.
    return static_cast<Z80EX_BYTE>(tape_read(bus) | 0x10);
  }
  if (addr < bus.rom_size || (addr >= m.ram_from && addr <= m.ram_to)) return bus.memory[addr];
  return 0xFF;
}

void write_memory(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE value, void* user) {
  Bus& bus = *static_cast<Bus*>(user);
  if (addr < bus.rom_size || addr < bus.machine->ram_from || addr > bus.machine->ram_to) return;
  bus.memory[addr] = value;
  if (addr == bus.machine->work + kStatusEnds && value != 0) bus.ended = true;
}

Z80EX_BYTE read_port(Z80EX_CONTEXT*, Z80EX_WORD port, void* user) {
  Bus& bus = *static_cast<Bus*>(user);
  const TestMachine& m = *bus.machine;
  if (m.tape_io && (port & 0xFF) == m.tape_port) return tape_read(bus);
  return 0xFF;
}

void write_port(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}

Z80EX_BYTE interrupt_vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

unsigned word(const unsigned char* p) { return p[0] | p[1] << 8; }

MachineProgram take_program(const Bus& bus) {
  MachineProgram program;
  const unsigned work = bus.machine->work;
  program.status = read_status(bus.memory + work);
  std::memcpy(program.header, bus.memory + work + 0xF0, sizeof program.header);
  const unsigned size = word(program.header + 18);
  program.data.resize(size);
  for (unsigned i = 0; i < size; ++i) program.data[i] = bus.memory[(program.status.data_at + i) & 0xFFFF];
  program.at_seconds = static_cast<double>(bus.t) / bus.machine->clock_hz;
  return program;
}

}  // namespace

StatusBlock read_status(const unsigned char* p) {
  StatusBlock s;
  s.state = p[0], s.fault = p[1], s.ends = p[2], s.header_copy = p[3], s.data_copy = p[4];
  s.header_diffs = word(p + 5), s.data_diffs = word(p + 7);
  s.sum_read = p[9] << 8 | p[10], s.sum_counted = word(p + 11);
  s.data_at = word(p + 13), s.exec_at = word(p + 15);
  return s;
}

std::string describe(const MachineProgram& program) {
  static const char* const kStates[] = {
      "seeking the header", "reading the header", "seeking the data", "reading the data", "loaded", "failed"};
  static const char* const kFaults[] = {"", ": a start pulse read short", ": checksum wrong"};
  const StatusBlock& s = program.status;
  std::string text = s.state < 6 ? kStates[s.state] : "unknown state";
  if (s.state == kFailed && s.fault < 3) text += kFaults[s.fault];
  return text;
}

MachineRun run_machine(const TestMachine& machine, const std::vector<unsigned char>& rom, const TapeLevels& tape,
                       const MachineOptions& options) {
  std::unique_ptr<Bus> bus(new Bus());
  bus->machine = &machine;
  // The ROM below the machine's RAM; the rest of a larger file (the
  // MZ-800's holds more than its monitor) is not mapped here.
  bus->rom_size = std::min<std::size_t>(rom.size(), machine.ram_from);
  std::memcpy(bus->memory, rom.data(), std::min<std::size_t>(rom.size(), sizeof bus->memory));
  bus->tape = LevelCursor{&tape, 0};
  bus->sample_at = rom.size() >= 4 ? rom[2] | rom[3] << 8 : 0;
  bus->last_high = true;
  bus->seen_rise = kNoRise;
  if (options.next_program) bus->memory[machine.work + 17] = 'N';
  Bus* b = bus.get();
  b->cpu = z80ex_create(read_memory, b, write_memory, b, read_port, b, write_port, b, interrupt_vector, b);
  const std::uint64_t end = static_cast<std::uint64_t>(
      (static_cast<double>(tape.samples) / tape.rate + options.extra_seconds) * machine.clock_hz);
  MachineRun run;
  bool started = false;  // the loader has started the program it loaded
  while (b->t < end) {
    b->t += static_cast<unsigned>(z80ex_step(b->cpu));
    if (b->ended) {
      b->ended = false;
      run.programs.push_back(take_program(*b));
      started = !options.next_program && run.programs.back().status.state == kLoaded;
    }
    if (z80ex_doing_halt(b->cpu) && (started || !options.next_program)) {
      run.halted = true;
      break;
    }
  }
  const unsigned state = b->memory[machine.work];
  if (!started && (state == kReadingHeader || state == kSeekingData || state == kReadingData)) {
    run.programs.push_back(take_program(*b));  // cut short by the tape's end
  }
  z80ex_destroy(b->cpu);
  run.read_point_min_us = b->min_us, run.read_point_max_us = b->max_us;
  run.reads_at_read_point = b->samples_read;
  run.seconds = static_cast<double>(b->t) / machine.clock_hz;
  run.memory.assign(b->memory, b->memory + sizeof b->memory);
  return run;
}
