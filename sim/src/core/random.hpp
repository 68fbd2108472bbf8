#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace sim {

// Deterministic source for tokens, codes and salts: a seeded run repeats exactly. The sandbox only listens
// on loopback; without --seed the seed itself comes from the system's random source.
class Random {
public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  void reseed(std::uint64_t seed) { engine_.seed(seed); }
  std::uint64_t next() { return engine_(); }
  // Lower-case hex text of `bytes` random bytes.
  std::string hex(std::size_t bytes);
  // `count` decimal digits.
  std::string digits(std::size_t count);
  std::string bytes(std::size_t count);

  static std::uint64_t systemSeed();

private:
  std::mt19937_64 engine_;
};

}  // namespace sim
