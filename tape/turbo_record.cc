// The loader's record, and telling it apart from a program.
#include "tape/turbo_record.h"

#include <cstring>

namespace {

// The fields of a tape header: attribute, name, size, load and execution address.
constexpr std::size_t kNameAt = 1, kNameLength = 17, kSizeAt = 18, kLoadAt = 20, kExecAt = 22;

void put_word(unsigned char* at, unsigned value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

void turbo_loader_header(const unsigned char* program, const LoaderBody& body, unsigned char* header) {
  std::memset(header, 0, kTapeHeaderSize);
  header[0] = 0x01;
  std::memcpy(header + kNameAt, program + kNameAt, kNameLength);
  put_word(header + kSizeAt, static_cast<unsigned>(body.size));
  put_word(header + kLoadAt, kTurboLoaderAddress);
  put_word(header + kExecAt, kTurboLoaderAddress);
}

const TapeSignal* turbo_loader_signal(const unsigned char* data, std::size_t size) {
  std::size_t count = 0;
  const TapeMachine* machines = all_machines(count);
  for (std::size_t m = 0; m < count; ++m) {
    for (const TapeSignal* signal : machines[m].turbo) {
      if (signal == nullptr) continue;
      const LoaderBody& body = *signal->turbo->loader;
      if (size == body.size && std::memcmp(data, body.bytes, size) == 0) return signal;
    }
  }
  return nullptr;
}
