// The byte source's buffer logic; the reads themselves are platform_read.
#include "platform/byte_source.h"

#include <cerrno>
#include <cstring>

#include "platform/platform_io.h"

namespace {

std::size_t at_hand(const ByteSource& source) { return static_cast<std::size_t>(source.end - source.next); }

// One read into `destination`; marks the end of the input where it shows.
std::size_t read_once(ByteSource& source, unsigned char* destination, std::size_t count) {
  if (source.at_end || source.descriptor < 0) {
    source.at_end = true;
    return 0;
  }
  // A pipe may keep the run waiting: an interrupt then ends the input, as an
  // interrupted read.
  if (!source.regular && !platform_wait_for_input(source.descriptor)) {
    source.error = EINTR;
    source.at_end = true;
    return 0;
  }
  const long got = platform_read(source.descriptor, destination, count);
  if (got < 0) {
    // A read error ends the input like its end does; the error is kept so a
    // caller can tell the two apart. Reading a directory fails this way.
    source.error = errno;
    source.at_end = true;
    return 0;
  }
  const auto arrived = static_cast<std::size_t>(got);
  if (source.regular && arrived < count) {
    source.at_end = true;
    // Bytes handed out, those at hand and those just read: all there is.
    if (source.taken + at_hand(source) + arrived < source.file_size) source.changed = true;
  }
  if (got == 0) source.at_end = true;
  return arrived;
}

}  // namespace

void source_from_memory(ByteSource& source, const void* bytes, std::size_t length) {
  source.next = static_cast<const unsigned char*>(bytes);
  source.end = source.next + length;
  source.descriptor = -1;
  source.at_end = true;
  source.regular = true;
  source.file_size = length;
  source.taken = 0;
  source.error = 0;
  source.changed = false;
}

void source_from_descriptor(ByteSource& source, int descriptor, bool regular, std::uint64_t size) {
  source.next = source.end = source.buffer;
  source.descriptor = descriptor;
  source.at_end = false;
  source.regular = regular;
  source.file_size = size;
  source.taken = 0;
  source.error = 0;
  source.changed = false;
}

std::size_t source_ensure(ByteSource& source, std::size_t count) {
  if (count > kSourceBufferSize) count = kSourceBufferSize;
  if (at_hand(source) >= count || source.at_end) return at_hand(source);
  // Move what is left to the front, then fill the buffer as far as it goes.
  const std::size_t kept = at_hand(source);
  if (source.next != source.buffer) std::memmove(source.buffer, source.next, kept);
  source.next = source.buffer;
  source.end = source.buffer + kept;
  while (at_hand(source) < count && !source.at_end) {
    source.end += read_once(source, source.buffer + at_hand(source), kSourceBufferSize - at_hand(source));
  }
  return at_hand(source);
}

void source_advance(ByteSource& source, std::size_t count) {
  source.next += count;
  source.taken += count;
}

int source_get(ByteSource& source) {
  if (source_ensure(source, 1) == 0) return -1;
  source.taken += 1;
  return *source.next++;
}

std::size_t source_read(ByteSource& source, void* destination, std::size_t count) {
  unsigned char* out = static_cast<unsigned char*>(destination);
  std::size_t done = at_hand(source) < count ? at_hand(source) : count;
  // An empty source in memory may have no bytes at all (a null pointer),
  // which memcpy must not be given even for 0 bytes.
  if (done > 0) std::memcpy(out, source.next, done);
  source_advance(source, done);
  // Small requests go through the buffer; large ones straight to their place.
  if (done < count && count - done < kSourceBufferSize) {
    const std::size_t got = source_ensure(source, count - done);
    const std::size_t part = got < count - done ? got : count - done;
    if (part > 0) std::memcpy(out + done, source.next, part);
    source_advance(source, part);
    return done + part;
  }
  while (done < count) {
    const std::size_t got = read_once(source, out + done, count - done);
    if (got == 0) break;
    done += got;
    source.taken += got;
  }
  return done;
}

std::uint64_t source_count_rest(ByteSource& source) {
  std::uint64_t rest = at_hand(source);
  source_advance(source, at_hand(source));
  if (source.regular && source.descriptor >= 0 && !source.at_end) {
    // What the file holds beyond what has been read; nothing need be read.
    const std::uint64_t beyond = source.file_size > source.taken ? source.file_size - source.taken : 0;
    source.taken += beyond;
    source.at_end = true;
    return rest + beyond;
  }
  // A pipe may hold a lot: read it in large pieces.
  static unsigned char scratch[65536];
  while (!source.at_end) {
    const std::size_t got = read_once(source, scratch, sizeof scratch);
    rest += got;
    source.taken += got;
  }
  source.next = source.end = source.buffer;
  return rest;
}
