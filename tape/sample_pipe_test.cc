#include "tape/sample_pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_file.h"
#include "tape/bits.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A WAV of 24-bit stereo frames at 44.1 kHz, the second channel loud and
// never the same for long, the first nearly still: several megabytes, so
// that it is read mapped, in many pieces.
Bytes long_recording(std::size_t frames) {
  Bytes data;
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < frames; ++i) {
    noise = noise * 1103515245u + 12345u;
    put(data, i % 2 ? 256 : 0, 3);
    put(data, noise >> 8, 3);
  }
  Bytes wav = {'R', 'I', 'F', 'F'};
  put(wav, 36 + data.size(), 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<unsigned char>(c));
  put(wav, 16, 4), put(wav, 1, 2), put(wav, 2, 2), put(wav, 44100, 4), put(wav, 44100 * 6, 4), put(wav, 6, 2);
  put(wav, 24, 2);
  for (char c : std::string("data")) wav.push_back(static_cast<unsigned char>(c));
  put(wav, data.size(), 4);
  wav.insert(wav.end(), data.begin(), data.end());
  return wav;
}

// About 60 pieces.
constexpr std::size_t kFrames = 4000003;

struct PipeFixture : ::testing::Test {
  void SetUp() override {
    wav = long_recording(kFrames);
    // A name of its own: the tests may run at once.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path = std::filesystem::temp_directory_path() / ("mcconv-sample-pipe-" + test + ".wav");
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(wav.size(), std::fwrite(wav.data(), 1, wav.size(), file));
    std::fclose(file);
    FileIdentity identity;
    ASSERT_TRUE(open_input(path.string().c_str(), input, identity));
    WavFormat format;
    ASSERT_EQ(WavProblem::none, read_wav_format(input, format));
    start_samples(*reader, input, format, decoder_kernels());
    start_sample_pipe(*pipe, *reader, input, decoder_kernels());
#ifndef _WIN32
    ASSERT_NE(nullptr, pipe->workers[kSampler].worker) << "a long file read mapped has its pieces made ahead";
#endif
  }
  void TearDown() override {
    end_sample_pipe(*pipe);
    close_input(input);
    std::filesystem::remove(path);
  }
  std::size_t sampled() {
    lock_handover(pipe->handover);
    const std::uint64_t count = pipe->workers[kSampler].done;
    unlock_handover(pipe->handover);
    return static_cast<std::size_t>(count);
  }

  Bytes wav;
  std::filesystem::path path;
  ByteSource input;
  std::unique_ptr<SampleReader> reader = std::make_unique<SampleReader>();
  std::unique_ptr<SamplePipe> pipe = std::make_unique<SamplePipe>();
};

// Piece after piece, the decoder gets from the workers what the pipe makes
// on its own from memory: the same samples, in order, none twice, none left
// out at a piece's end or at the end of the data, where the last piece is
// short; and each block marked the same, with the same samples to look
// back into.
TEST_F(PipeFixture, ThePiecesMadeAheadAreThePiecesMadeInTurn) {
  ByteSource memory;
  source_from_memory(memory, wav.data(), wav.size());
  WavFormat format;
  ASSERT_EQ(WavProblem::none, read_wav_format(memory, format));
  auto alone_reader = std::make_unique<SampleReader>();
  start_samples(*alone_reader, memory, format, decoder_kernels());
  auto alone = std::make_unique<SamplePipe>();
  start_sample_pipe(*alone, *alone_reader, memory, decoder_kernels());
  ASSERT_EQ(nullptr, alone->workers[kSampler].worker);
  std::size_t samples = 0, edges = 0;
  for (std::size_t n = 0;; ++n) {
    SCOPED_TRACE("piece " + std::to_string(n));
    const SamplePiece& got = next_piece(*pipe);
    const SamplePiece& expected = next_piece(*alone);
    ASSERT_EQ(expected.length, got.length);
    ASSERT_EQ(expected.blocks, got.blocks);
    ASSERT_TRUE(std::equal(got.samples, got.samples + got.length, expected.samples));
    for (std::size_t b = 0; b < got.blocks; ++b) {
      const BlockMasks &x = expected.masks[b], &y = got.masks[b];
      ASSERT_EQ(x.first, y.first);
      ASSERT_EQ(x.count, y.count);
      ASSERT_EQ(x.zero, y.zero);
      ASSERT_EQ(x.start, y.start);
      ASSERT_EQ(x.tail_length, y.tail_length);
      ASSERT_TRUE(std::equal(x.falling, x.falling + kBlockWords, y.falling)) << "block " << b;
      ASSERT_TRUE(std::equal(x.rising, x.rising + kBlockWords, y.rising)) << "block " << b;
      ASSERT_TRUE(std::equal(x.positive, x.positive + kBlockWords, y.positive)) << "block " << b;
      // What the look back finds: the samples before the block, and the tail.
      ASSERT_TRUE(std::equal(y.samples, y.samples + y.start + y.count, x.samples)) << "block " << b;
      ASSERT_TRUE(std::equal(y.tail_end - y.tail_length, y.tail_end, x.tail_end - x.tail_length)) << "block " << b;
      // And the same edges placed, each word's from the same one on.
      ASSERT_EQ(x.edges, y.edges) << "block " << b;
      ASSERT_TRUE(std::equal(y.edge_at, y.edge_at + y.edges, x.edge_at)) << "block " << b;
      const std::size_t words = (y.count + kMaskWidth - 1) / kMaskWidth;
      ASSERT_TRUE(std::equal(x.word_edges, x.word_edges + words, y.word_edges)) << "block " << b;
      std::size_t marked = 0;
      for (std::size_t w = 0; w < words; ++w) {
        marked += static_cast<std::size_t>(bits_set(y.falling[w] | y.rising[w]));
      }
      ASSERT_EQ(marked, y.edges) << "block " << b << ": an edge placed for each marked";
      edges += marked;
    }
    samples += got.length;
    if (got.length < kPipePieceSamples) break;
  }
  EXPECT_EQ(kFrames / 4, samples);
  EXPECT_GT(edges, samples / 8) << "noise crosses zero often";
  EXPECT_EQ(0u, next_piece(*pipe).length) << "after the end, nothing";
}

// Held, the sampler leaves the input alone (its caller may look at it or
// close it) and reads nothing more, though it is given room and woken; the
// next piece asked for lets it go on.
TEST_F(PipeFixture, AHeldPipeLeavesTheInputAlone) {
  if (pipe->workers[kSampler].worker == nullptr) GTEST_SKIP() << "no workers here";
  for (int i = 0; i < 3; ++i) ASSERT_EQ(kPipePieceSamples, next_piece(*pipe).length);
  hold_sample_pipe(*pipe);
  const std::uint64_t taken = input.taken;
  lock_handover(pipe->handover);
  const std::uint64_t before = pipe->workers[kSampler].done;
  // Room for one more at least (the piece in use is not looked at again).
  pipe->released = pipe->handed;
  ASSERT_LT(before, pipe->released + kPipePieces);
  wake_party(pipe->handover, kSampler);
  unlock_handover(pipe->handover);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(taken, input.taken);
  EXPECT_EQ(before, sampled());
  ASSERT_EQ(kPipePieceSamples, next_piece(*pipe).length);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sampled() == before && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_LT(before, sampled()) << "let go, it reads on";
}

// A reader that stops early (the caller has what it wanted, or fails) ends
// the workers wherever they are: waiting for room or for work, or held.
TEST_F(PipeFixture, APipeEndsWhereverItsWorkersAre) {
  ASSERT_EQ(kPipePieceSamples, next_piece(*pipe).length);
  end_sample_pipe(*pipe);
  EXPECT_EQ(nullptr, pipe->workers[kSampler].worker);
  start_sample_pipe(*pipe, *reader, input, decoder_kernels());
  ASSERT_EQ(kPipePieceSamples, next_piece(*pipe).length);
  hold_sample_pipe(*pipe);
}

}  // namespace
