// The byte source's buffer logic; the reads themselves are platform_read.
#include "platform/byte_source.h"

#include <cerrno>
#include <cstring>

#include "platform/map_ahead.h"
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
  if (got <= 0) {
    // A read error ends the input like its end does; the error is kept so a
    // caller can tell the two apart. Reading a directory fails this way.
    if (got < 0) source.error = errno;
    source.at_end = true;
    return 0;
  }
  if (source.regular && static_cast<std::size_t>(got) < count) source.at_end = true;
  return static_cast<std::size_t>(got);
}

// A file read mapped is read through a window of this many bytes: few
// calls, and only the window's pages held. The first is smaller, and each
// after it twice the last: the first samples are at hand sooner, and the
// larger windows are mapped by whoever reads on (or, source_map_ahead,
// by a worker of its own).
constexpr std::size_t kMapWindow = std::size_t{1} << 20;
constexpr std::size_t kFirstMapWindow = std::size_t{256} << 10;

// Maps the window that starts at the page of the next byte (the last, of
// the file's end, marks the end of the input). A window that cannot be
// mapped ends the input, as a failed read does.
constexpr std::uint64_t kPage = 4096;

// Asks for the windows after the last one asked for, as many as the
// workers take: each starts at the last one's last page, where a unit cut
// by its end is read from.
void ask_ahead(ByteSource& source) {
  while (source.asked_end < source.file_size) {
    const std::uint64_t first = source.asked_end - kPage;
    const std::uint64_t rest = source.file_size - first;
    const std::size_t size = source.next_window;
    const std::size_t length = rest < size ? static_cast<std::size_t>(rest) : size;
    if (!map_ahead(source.ahead, first, length)) return;
    source.next_window = size < kMapWindow ? 2 * size : kMapWindow;
    source.asked_end = first + length;
  }
}

// Lets go of the window at hand: through the workers where they mapped
// it (it may be a part of their view of the file).
void let_go_of_window(ByteSource& source) {
  if (source.mapping == nullptr) return;
  if (source.ahead != nullptr) {
    unmap_now(source.ahead, source.mapping, source.mapping_length);
  } else {
    platform_unmap(source.mapping, source.mapping_length);
  }
  source.mapping = nullptr;
  source.mapping_length = 0;
}

// Maps the window that starts at the page of the next byte (the last, of
// the file's end, marks the end of the input), or takes it from the
// workers that map ahead. A window that cannot be mapped ends the input, as
// a failed read does.
bool map_window(ByteSource& source) {
  std::uint64_t first = source.taken - source.taken % kPage;
  void* mapping = nullptr;
  std::size_t length = 0;
  if (source.ahead != nullptr) {
    std::uint64_t ahead_first = 0;
    std::size_t ahead_length = 0;
    void* const ahead = take_mapped(source.ahead, ahead_first, ahead_length);
    if (ahead != nullptr && ahead_first <= source.taken && source.taken < ahead_first + ahead_length) {
      mapping = ahead, first = ahead_first, length = ahead_length;
      if (source.mapping != nullptr) unmap_later(source.ahead, source.mapping, source.mapping_length);
    } else {
      // Not the window that holds the next byte (or none): mapped here
      // from now on.
      if (ahead != nullptr) unmap_now(source.ahead, ahead, ahead_length);
      let_go_of_window(source);
      end_map_ahead(source.ahead);
      source.ahead = nullptr;
    }
  }
  if (mapping == nullptr) {
    let_go_of_window(source);
    const std::uint64_t rest = source.file_size > first ? source.file_size - first : 0;
    const std::size_t size = source.next_window;
    length = rest < size ? static_cast<std::size_t>(rest) : size;
    source.next_window = size < kMapWindow ? 2 * size : kMapWindow;
    mapping = length > 0 ? platform_map(source.descriptor, first, length) : nullptr;
  }
  source.mapping = mapping;
  source.mapping_length = mapping != nullptr ? length : 0;
  if (mapping == nullptr) {
    source.next = source.end = source.buffer;
    source.at_end = true;
    if (length > 0) source.error = errno;
    return false;
  }
  const auto* window = static_cast<const unsigned char*>(mapping);
  source.next = window + (source.taken - first);
  source.end = window + length;
  source.at_end = first + length >= source.file_size;
  if (source.ahead != nullptr) ask_ahead(source);
  return true;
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
}

void source_from_descriptor(ByteSource& source, int descriptor, bool regular, std::uint64_t size) {
  source.next = source.end = source.buffer;
  source.descriptor = descriptor;
  source.at_end = false;
  source.regular = regular;
  source.file_size = size;
  source.taken = 0;
  source.error = 0;
}

std::size_t source_ensure(ByteSource& source, std::size_t count) {
  if (count > kSourceBufferSize) count = kSourceBufferSize;
  if (at_hand(source) >= count || source.at_end) return at_hand(source);
  if (source.mapping != nullptr) {
    map_window(source);
    return at_hand(source);
  }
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
  std::memcpy(out, source.next, done);
  source_advance(source, done);
  while (done < count && source.mapping != nullptr && !source.at_end && map_window(source)) {
    const std::size_t part = at_hand(source) < count - done ? at_hand(source) : count - done;
    std::memcpy(out + done, source.next, part);
    source_advance(source, part);
    done += part;
  }
  // Small requests go through the buffer; large ones straight to their place.
  if (done < count && source.mapping == nullptr && count - done < kSourceBufferSize) {
    const std::size_t got = source_ensure(source, count - done);
    const std::size_t part = got < count - done ? got : count - done;
    std::memcpy(out + done, source.next, part);
    source_advance(source, part);
    return done + part;
  }
  while (done < count && source.mapping == nullptr) {
    const std::size_t got = read_once(source, out + done, count - done);
    if (got == 0) break;
    done += got;
    source.taken += got;
  }
  return done;
}

bool source_map_rest(ByteSource& source) {
  if (!source.regular || source.descriptor < 0 || source.mapping != nullptr || source.file_size <= source.taken) {
    return false;
  }
  // A window that cannot be mapped leaves the source reading as before.
  const ByteSource before = source;
  source.next_window = kFirstMapWindow;
  if (map_window(source)) return true;
  source = before;
  return false;
}

bool source_map_ahead(ByteSource& source) {
  if (source.mapping == nullptr || source.ahead != nullptr) return false;
  source.ahead = start_map_ahead(source.descriptor, source.file_size);
  if (source.ahead == nullptr) return false;
  // From the end of the window at hand.
  const auto* window = static_cast<const unsigned char*>(source.mapping);
  source.asked_end = source.taken - static_cast<std::uint64_t>(source.next - window) + source.mapping_length;
  ask_ahead(source);
  return true;
}

void source_unmap(ByteSource& source) {
  let_go_of_window(source);
  if (source.ahead != nullptr) end_map_ahead(source.ahead);
  source.ahead = nullptr;
}

std::size_t source_view(ByteSource& source, const unsigned char*& bytes, std::size_t count, std::size_t unit) {
  if (at_hand(source) < unit && source.mapping != nullptr && !source.at_end && !map_window(source)) return 0;
  std::size_t n = at_hand(source) < count ? at_hand(source) : count;
  n -= n % unit;
  bytes = source.next;
  source_advance(source, n);
  return n;
}

std::uint64_t source_count_rest(ByteSource& source) {
  std::uint64_t rest = at_hand(source);
  source_advance(source, at_hand(source));
  if (source.mapping != nullptr) {
    const std::uint64_t beyond = source.file_size > source.taken ? source.file_size - source.taken : 0;
    source.taken += beyond;
    let_go_of_window(source);
    source.next = source.end = source.buffer;
    source.at_end = true;
    return rest + beyond;
  }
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
