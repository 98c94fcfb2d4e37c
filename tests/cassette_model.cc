/*
 * Turns a clean sound into the sound a tape chain would give back. A chain is walked step by step,
 * and each step either rewrites the samples in place or replaces the wave, which for the speed
 * changes also alters its length. One noise generator runs through the whole chain, so a later
 * hiss step goes on where an earlier one stopped. A wave does not carry its rate: the caller must
 * give the same one to the chain and to the WAV writer.
 */
#include "cassette_model.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A generator whose sequence is the same everywhere (the standard
// distributions' are not): xorshift, then Box-Muller for a normal value.
struct Noise {
  // Must not be 0, since shifts and XORs of 0 stay 0. A 32-bit seed cannot cancel the high bits of
  // the constant that through_chain XORs it with.
  std::uint64_t state;
  double uniform() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The shift leaves 53 bits, and the divisor is 2 to the 53rd. The added half keeps the result
    // above 0, where normal() takes a logarithm.
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * kPi * uniform()); }
};

// A biquad in direct form I, its coefficients from the usual cookbook.
struct Biquad {
  double b0, b1, b2, a1, a2;
  void run(Wave& s) const {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : s) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      // The older values move first; in the other order x2 and y2 would get the new sample.
      x2 = x1, x1 = v, y2 = y1, y1 = y;
      v = y;
    }
  }
};

Biquad butterworth(double corner, double rate, bool high) {
  const double w = 2 * kPi * corner / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  const double a0 = 1 + alpha;
  const double b1 = high ? -(1 + c) : 1 - c, b0 = high ? (1 + c) / 2 : (1 - c) / 2;
  return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

double peak(const Wave& s) {
  double p = 0;
  for (double v : s) p = std::max(p, std::fabs(v));
  return p;
}

double rms(const Wave& s) {
  double sum = 0;
  for (double v : s) sum += v * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

double db(double level) { return std::pow(10.0, level / 20); }

// Reads `s` at times that advance by speed(n) samples per sample.
template <typename Speed>
Wave resampled(const Wave& s, Speed speed) {
  // Interpolates between two neighbours, so the loop ends while s[k + 1] still exists: 5 samples
  // at speed 2 are read at 0 and 2, giving 2. The speed must stay above 0, or the position never
  // reaches the end.
  Wave out;
  double position = 0;
  for (std::size_t n = 0; position + 1 < static_cast<double>(s.size()); ++n) {
    const auto k = static_cast<std::size_t>(position);
    out.push_back(s[k] + (s[k + 1] - s[k]) * (position - static_cast<double>(k)));
    position += speed(n);
  }
  return out;
}

void apply(Wave& s, double rate, const Step& step, Noise& noise) {
  const auto seconds = [rate](std::size_t n) { return static_cast<double>(n) / rate; };
  switch (step.fault) {
    case Fault::band:
      butterworth(step.a, rate, true).run(s);
      butterworth(step.b, rate, false).run(s);
      break;
    case Fault::azimuth: {
      // 50 microseconds at 44100 Hz are 2.2 samples, so 2. At least 1 keeps the division below
      // valid and leaves the sound as it is.
      const auto span = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(step.a * 1e-6 * rate)));
      Wave out(s.size());
      double sum = 0;
      for (std::size_t n = 0; n < s.size(); ++n) {
        sum += s[n];
        if (n >= span) sum -= s[n - span];
        out[n] = sum / static_cast<double>(span);
      }
      s = out;
      break;
    }
    case Fault::print_through: {
      const auto delay = static_cast<std::size_t>(step.b * rate);
      // Echoes are read from the untouched wave, so an echo is not echoed again.
      Wave out = s;
      for (std::size_t n = 0; n < s.size(); ++n) {
        if (n >= delay) out[n] += db(step.a) * s[n - delay];
        if (n + delay < s.size()) out[n] += db(step.a) * s[n + delay];
      }
      s = out;
      break;
    }
    case Fault::saturation: {
      const double p = peak(s);
      for (double& v : s) v = p * std::tanh(step.a * v / p) / std::tanh(step.a);
      break;
    }
    case Fault::pumping:
      for (std::size_t n = 0; n < s.size(); ++n) {
        // The sine plus 1 runs from 0 to 2, so a depth of 6 swings between 0 and -6 dB and starts
        // at -3.
        s[n] *= db(-step.a / 2 * (1 + std::sin(2 * kPi * step.b * seconds(n))));
      }
      break;
    case Fault::hum: {
      const double level = db(step.a) * peak(s);
      for (std::size_t n = 0; n < s.size(); ++n) {
        const double t = 2 * kPi * step.b * seconds(n);
        s[n] += level * (std::sin(t) + 0.3 * std::sin(3 * t + 0.5));
      }
      break;
    }
    case Fault::flutter:
      s = resampled(s, [&](std::size_t n) { return 1 + step.a * std::sin(2 * kPi * step.b * seconds(n)); });
      break;
    case Fault::drift: {
      // The number of output samples at the mean speed: 1000 samples going from speed 1 to 1.5
      // take 800.
      const double length = static_cast<double>(s.size()) * 2 / (step.a + step.b);
      s = resampled(s, [&](std::size_t n) { return step.a + (step.b - step.a) * static_cast<double>(n) / length; });
      break;
    }
    case Fault::speed: s = resampled(s, [&](std::size_t) { return step.a; }); break;
    case Fault::dip:
      for (std::size_t n = 0; n < s.size(); ++n) {
        const double t = seconds(n) - step.c;
        // The distance to the nearer edge, over 5 ms: negative outside the dip, so clamped to 0.
        // At 2.5 ms in it is 0.5, and a -20 dB dip then has a gain of 0.55.
        const double inside = std::clamp(std::min(t, step.b - t) / 0.005, 0.0, 1.0);
        s[n] *= 1 + (db(step.a) - 1) * inside;
      }
      break;
    case Fault::hiss: {
      const double level = rms(s) * db(-step.a);
      for (double& v : s) v += level * noise.normal();
      break;
    }
    case Fault::phase: {
      const double t = std::tan(kPi * step.a / rate), k = (t - 1) / (t + 1);
      double x1 = 0, y1 = 0;
      for (double& v : s) {
        const double y = k * v + x1 - k * y1;
        x1 = v, y1 = y;
        v = y;
      }
      break;
    }
  }
}

}  // namespace

Wave sound_of_wav(const std::string& wav) {
  const unsigned bits = static_cast<unsigned char>(wav[34]);
  Wave s;
  for (std::size_t i = 44; i + bits / 8 <= wav.size(); i += bits / 8) {
    if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128, 16-bit ones signed.
      s.push_back((static_cast<unsigned char>(wav[i]) - 128) / 128.0);
    } else {
      const auto v =
          static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) | static_cast<unsigned char>(wav[i + 1]) << 8);
      s.push_back(v / 32768.0);
    }
  }
  return s;
}

std::string wav_of_sound(const Wave& sound, unsigned rate) {
  // The peak always lands on 32000, so the sound's own level is lost; the floor keeps silence from
  // dividing by zero.
  const double scale = 32000 / std::max(peak(sound), 1e-9);
  std::string data;
  for (double v : sound) {
    const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v * scale, -32768.0, 32767.0)));
    data += static_cast<char>(sample & 0xFF);
    data += static_cast<char>((sample >> 8) & 0xFF);
  }
  const auto le = [](unsigned value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  const auto size = static_cast<unsigned>(data.size());
  return "RIFF" + le(size + 36, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) + le(rate * 2, 4) +
         le(2, 2) + le(16, 2) + "data" + le(size, 4) + data;
}

Wave through_chain(Wave sound, double rate, const std::vector<Step>& chain, std::uint32_t seed) {
  Noise noise{0x9E3779B97F4A7C15ULL ^ seed};
  for (const Step& step : chain) apply(sound, rate, step, noise);
  return sound;
}
