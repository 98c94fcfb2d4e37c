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

const LoaderBody* const kBodies[] = {&kTurboLoader_mz700_2x, &kTurboLoader_mz700_3x, &kTurboLoader_mz80k_2x};

}  // namespace

void turbo_loader_header(const unsigned char* program, const LoaderBody& body, unsigned char* header) {
  std::memset(header, 0, kTapeHeaderSize);
  header[0] = 0x01;
  std::memcpy(header + kNameAt, program + kNameAt, kNameLength);
  put_word(header + kSizeAt, static_cast<unsigned>(body.size));
  put_word(header + kLoadAt, kTurboLoaderAddress);
  put_word(header + kExecAt, kTurboLoaderAddress);
}

bool is_turbo_loader(const unsigned char* data, std::size_t size) {
  for (const LoaderBody* body : kBodies) {
    if (size == body->size && std::memcmp(data, body->bytes, size) == 0) return true;
  }
  return false;
}
