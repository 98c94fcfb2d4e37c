#include "tape/sample_pipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_file.h"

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
    start_sample_pipe(*pipe, *reader, input);
#ifndef _WIN32
    ASSERT_NE(nullptr, pipe->worker) << "a long file read mapped has its pieces made ahead";
#endif
  }
  void TearDown() override {
    end_sample_pipe(*pipe);
    close_input(input);
    std::filesystem::remove(path);
  }
  // The same recording's samples read in turn from memory, without a pipe.
  std::vector<std::int16_t> read_in_turn() {
    ByteSource memory;
    source_from_memory(memory, wav.data(), wav.size());
    WavFormat format;
    EXPECT_EQ(WavProblem::none, read_wav_format(memory, format));
    auto alone = std::make_unique<SampleReader>();
    start_samples(*alone, memory, format, decoder_kernels());
    std::vector<std::int16_t> samples(wav.size());
    samples.resize(read_samples(*alone, memory, samples.data(), samples.size()));
    return samples;
  }
  std::size_t made() {
    lock_worker(pipe->worker);
    const std::uint64_t count = pipe->made;
    unlock_worker(pipe->worker);
    return static_cast<std::size_t>(count);
  }

  Bytes wav;
  std::filesystem::path path;
  ByteSource input;
  std::unique_ptr<SampleReader> reader = std::make_unique<SampleReader>();
  std::unique_ptr<SamplePipe> pipe = std::make_unique<SamplePipe>();
};

// Piece after piece, the decoder gets what a reader on its own gives: the
// same samples, in order, none twice, none left out at a piece's end or at
// the end of the data, where the last piece is short.
TEST_F(PipeFixture, ThePiecesMadeAheadAreTheSamplesReadInTurn) {
  const std::vector<std::int16_t> expected = read_in_turn();
  ASSERT_EQ(kFrames / 4, expected.size());
  std::vector<std::int16_t> got;
  for (;;) {
    const std::int16_t* samples = nullptr;
    const std::size_t n = next_piece(*pipe, samples);
    got.insert(got.end(), samples, samples + n);
    if (n < kPipePieceSamples) break;
  }
  EXPECT_TRUE(got == expected);
  const std::int16_t* samples = nullptr;
  EXPECT_EQ(0u, next_piece(*pipe, samples)) << "after the end, nothing";
}

// Held, the worker leaves the input alone (its caller may look at it or
// close it) and makes nothing more, though it has room; the next piece asked
// for lets it go on.
TEST_F(PipeFixture, AHeldPipeLeavesTheInputAlone) {
  if (pipe->worker == nullptr) GTEST_SKIP() << "no worker here";
  const std::int16_t* samples = nullptr;
  // Held where the worker has half its room free: it was woken to fill it
  // (with less free, it may sleep on). The worker is quick, so that is
  // looked for.
  std::size_t handed = 0, before = 0;
  const auto awake = [&] { return before + kPipePieces / 2 <= handed - 1 + kPipePieces; };
  do {
    ASSERT_EQ(kPipePieceSamples, next_piece(*pipe, samples));
    ++handed;
    hold_sample_pipe(*pipe);
    before = made();
  } while (!awake() && handed < 30);
  ASSERT_TRUE(awake()) << "the worker always filled its room at once";
  const std::uint64_t taken = input.taken;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(taken, input.taken);
  EXPECT_EQ(before, made());
  ASSERT_EQ(kPipePieceSamples, next_piece(*pipe, samples));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (made() < handed + kPipePieces && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(handed + kPipePieces, made()) << "let go, it fills its room again";
}

// A reader that stops early (the caller has what it wanted, or fails) ends
// the worker wherever it is: waiting for room, or held.
TEST_F(PipeFixture, APipeEndsWhereverItsWorkerIs) {
  const std::int16_t* samples = nullptr;
  ASSERT_EQ(kPipePieceSamples, next_piece(*pipe, samples));
  end_sample_pipe(*pipe);
  EXPECT_EQ(nullptr, pipe->worker);
  start_sample_pipe(*pipe, *reader, input);
  ASSERT_EQ(kPipePieceSamples, next_piece(*pipe, samples));
  hold_sample_pipe(*pipe);
}

}  // namespace
