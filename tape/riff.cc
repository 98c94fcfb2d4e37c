// The RIFF chunks of a WAV file, read and written, and one sample's value.
#include "tape/riff.h"

#include <cstring>

namespace {

// Finds the samples of a WAV file, turns each stored sample into an integer on one 24-bit scale,
// and writes the header of an 8-bit mono file. A reader calls read_wav_format once: it walks the
// chunks up to the sample data, fills a WavFormat and leaves the input at the first data byte.
// That same WavFormat then tells sample_value how to decode. Input that is no such file can be put
// to other_wav_kind, and a refused coding to wav_coding_name. For writing, fits_in_wav comes
// before put_wav_header, whose size fields hold 32 bits.
constexpr unsigned kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;

// The compressed encodings met in the wild, by their format tag.
struct CodingName {
  unsigned coding;
  const char* name;
};
const CodingName kCodingNames[] = {
    {0x0002, "MS ADPCM"},    {0x0011, "IMA ADPCM"},
    {0x0031, "GSM 6.10"},    {0x0040, "G.721 ADPCM"},
    {0x0050, "MPEG audio"},  {0x0055, "MP3"},
    {0x0064, "G.726 ADPCM"}, {0x0065, "G.722 ADPCM"},
    {0x00FF, "AAC"},         {0x0161, "Windows Media Audio"},
    {0x1610, "AAC (HE)"},    {0xF1AC, "FLAC"},
};

// G.711: an 8-bit code to a 16-bit sample.
std::int32_t from_mu_law(unsigned code) {
  // The code is stored inverted: 0xFF gives u = 0 and a magnitude of 0x84, which less the bias
  // 0x84 is 0. Code 0x00 gives 252 << 7 = 32256, so -32124.
  const unsigned u = ~code & 0xFF;
  const auto magnitude = static_cast<std::int32_t>((((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 7));
  return u & 0x80 ? 0x84 - magnitude : magnitude - 0x84;
}

std::int32_t from_a_law(unsigned code) {
  // Every other bit is stored inverted. No code means exactly 0: 0xD5 gives 8 and 0x55 gives -8,
  // the middles of the two smallest steps.
  const unsigned a = code ^ 0x55;
  const unsigned exponent = (a >> 4) & 7, mantissa = a & 0x0F;
  const auto magnitude =
      static_cast<std::int32_t>(exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1));
  return a & 0x80 ? magnitude : -magnitude;
}

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign.
std::uint32_t le32(const unsigned char* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

unsigned le16(const unsigned char* in) { return static_cast<unsigned>(in[0] | in[1] << 8); }

void skip(ByteSource& input, std::uint64_t count) {
  unsigned char scratch[4096];
  while (count > 0) {
    const std::size_t part = count < sizeof scratch ? static_cast<std::size_t>(count) : sizeof scratch;
    // The input ended early. Nothing is reported here; read_wav_format meets the end at its next
    // chunk head.
    if (source_read(input, scratch, part) < part) return;
    count -= part;
  }
}

std::int32_t from_float(double value) {
  // Written as a negated comparison so that NaN, which fails every comparison, lands here too and
  // not in the cast below, where it would be undefined.
  if (!(value > -1.0)) return value <= -1.0 ? -(1 << 23) : 0;  // NaN carries no signal
  if (value >= 1.0) return (1 << 23) - 1;
  return static_cast<std::int32_t>(value * (1 << 23));
}

// Reads up to byte 15 of the chunk unasked, so the caller must have at least 16. The fields are
// set before the checks, so a refused format still carries its coding.
WavProblem take_format(const unsigned char* chunk, std::uint32_t size, WavFormat& format) {
  unsigned coding = le16(chunk);
  // An extensible chunk too short to hold the sub-format keeps the tag 0xFFFE and is refused as
  // unsupported.
  if (coding == kExtensible && size >= 26) coding = le16(chunk + 24);  // the sub-format's first two bytes
  format.channels = le16(chunk + 2);
  format.rate = le32(chunk + 4);
  format.frame_bytes = le16(chunk + 12);
  format.bits = le16(chunk + 14);
  format.coding = coding;
  format.is_float = coding == kFloat;
  format.is_companded = coding == kALaw || coding == kMuLaw;
  if (coding != kPcm && coding != kFloat && !format.is_companded) return WavProblem::unsupported_coding;
  if (format.channels == 0 || format.channels > kMostWavChannels) return WavProblem::bad_channels;
  if (format.rate < kLowestReadRate || format.rate > 192000) return WavProblem::bad_rate;
  const bool pcm_bits = format.is_companded
                            ? format.bits == 8
                            : format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
  const bool float_bits = format.bits == 32 || format.bits == 64;
  if (format.is_float ? !float_bits : !pcm_bits) return WavProblem::bad_bits;
  // Samples must be packed without padding: 2 channels of 16 bits need frames of exactly 4 bytes.
  if (format.frame_bytes != format.channels * (format.bits / 8)) return WavProblem::bad_block_align;
  return WavProblem::none;
}

void put32(unsigned char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void put16(unsigned char* out, unsigned value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

// The result lies in -2^23 to 2^23 - 1 whatever the encoding. The format must have passed
// take_format: the bit depth alone picks the case, and anything but 8, 16, 24 or 32 is read as a
// 64-bit float.
std::int32_t sample_value(const unsigned char* in, const WavFormat& format) {
  switch (format.bits) {
    case 8:
      if (format.is_companded) return (format.coding == kALaw ? from_a_law(in[0]) : from_mu_law(in[0])) * 256;
      // 8-bit PCM is unsigned with silence at 128: 0 becomes -8388608 and 255 becomes 8323072.
      return (static_cast<std::int32_t>(in[0]) - 128) * 65536;
    case 16: return static_cast<std::int32_t>(static_cast<std::int16_t>(in[0] | in[1] << 8)) * 256;
    case 24: {
      const std::uint32_t raw = static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                                static_cast<std::uint32_t>(in[2]) << 16;
      // Shifted to the top of the word so that bit 23 becomes the sign; the division brings it
      // back exactly, as the low byte is zero. FF FF FF gives -1.
      return static_cast<std::int32_t>(raw << 8) / 256;
    }
    case 32:
      if (!format.is_float) return static_cast<std::int32_t>(le32(in)) / 256;
      {
        float value;
        const std::uint32_t raw = le32(in);
        std::memcpy(&value, &raw, sizeof value);
        return from_float(value);
      }
    default: {
      double value;
      const std::uint64_t raw = static_cast<std::uint64_t>(le32(in)) | static_cast<std::uint64_t>(le32(in + 4)) << 32;
      std::memcpy(&value, &raw, sizeof value);
      return from_float(value);
    }
  }
}

const char* wav_coding_name(unsigned coding) {
  for (const CodingName& known : kCodingNames) {
    if (known.coding == coding) return known.name;
  }
  return nullptr;
}

// Only looks: the 12 bytes stay in the input, so read_wav_format has to advance past them itself.
bool starts_like_wav(ByteSource& input) {
  return source_ensure(input, 12) >= 12 && std::memcmp(input.next, "RIFF", 4) == 0 &&
         std::memcmp(input.next + 8, "WAVE", 4) == 0;
}

OtherWav other_wav_kind(ByteSource& input) {
  // Fewer than 12 bytes may come, so each test below checks the length it needs.
  const std::size_t have = source_ensure(input, 12);
  const unsigned char* b = input.next;
  if (have >= 4 && std::memcmp(b, "OggS", 4) == 0) return OtherWav::ogg;
  if (have >= 4 && std::memcmp(b, "fLaC", 4) == 0) return OtherWav::flac;
  if (have >= 3 && std::memcmp(b, "ID3", 3) == 0) return OtherWav::mp3;
  // An MPEG audio frame header: 11 sync bits, a layer, a bit rate and a
  // sample rate that exist.
  if (have >= 3 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0 && (b[2] & 0xF0) != 0xF0 &&
      (b[2] & 0x0C) != 0x0C) {
    return OtherWav::mp3;
  }
  if (have < 12 || std::memcmp(b + 8, "WAVE", 4) != 0) return OtherWav::none;
  if (std::memcmp(input.next, "RF64", 4) == 0 || std::memcmp(input.next, "BW64", 4) == 0) return OtherWav::rf64;
  if (std::memcmp(input.next, "RIFX", 4) == 0) return OtherWav::rifx;
  return OtherWav::none;
}

WavProblem read_wav_format(ByteSource& input, WavFormat& format) {
  if (!starts_like_wav(input)) return WavProblem::not_riff;
  source_advance(input, 12);
  bool have_format = false;
  // Chunks may come in any order and unknown ones are passed over, but the format has to precede
  // the data.
  for (;;) {
    unsigned char head[8];
    const std::size_t got = source_read(input, head, sizeof head);
    if (got == 0) return have_format ? WavProblem::no_data : WavProblem::no_format;
    if (got < sizeof head) return WavProblem::truncated_chunk;
    const std::uint32_t size = le32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      // Zeroed, and filled with at most 40 bytes; the rest of a longer chunk is skipped, with the
      // pad byte that follows an odd size.
      unsigned char chunk[40] = {};
      if (size < 16) return WavProblem::truncated_chunk;
      const std::size_t wanted = size < sizeof chunk ? size : sizeof chunk;
      if (source_read(input, chunk, wanted) < wanted) return WavProblem::truncated_chunk;
      skip(input, size - wanted + (size & 1));
      const WavProblem problem = take_format(chunk, static_cast<std::uint32_t>(wanted), format);
      if (problem != WavProblem::none) return problem;
      have_format = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!have_format) return WavProblem::no_format;
      // Streaming writers leave 0 or 0xFFFFFFFF; a size past the end of a
      // file is read as far as the file goes.
      format.to_end = size == 0 || size == 0xFFFFFFFFu;
      // Where to_end is set this is the marker, not a count of bytes.
      format.data_left = size;
      return WavProblem::none;
    } else {
      // Widened first: 0xFFFFFFFF plus its pad byte would wrap to 0 in 32 bits and skip nothing.
      skip(input, static_cast<std::uint64_t>(size) + (size & 1));
    }
  }
}

void put_wav_header(unsigned char* header, unsigned rate, std::uint64_t samples) {
  // Cut to 32 bits without a check, hence fits_in_wav beforehand. One sample is one byte, so this
  // is the data size too.
  const auto data = static_cast<std::uint32_t>(samples);
  std::memcpy(header, "RIFF", 4);
  // A chunk of odd size is followed by a pad byte, which the RIFF size counts.
  put32(header + 4, data + (data & 1) + static_cast<std::uint32_t>(kWavHeaderSize - 8));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);  // PCM
  put16(header + 22, 1);  // mono
  put32(header + 24, rate);
  put32(header + 28, rate);  // bytes a second
  put16(header + 32, 1);     // bytes a frame
  put16(header + 34, 8);     // bits a sample
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, data);
}

// The RIFF size is the largest number in the header: the data, its pad byte and the header less
// its first 8 bytes must together fit in 32 bits.
bool fits_in_wav(std::uint64_t samples) { return samples + (samples & 1) <= 0xFFFFFFFFu - (kWavHeaderSize - 8); }
