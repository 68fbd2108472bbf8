/*
 * Draws bytes, hex text and digits from one seeded 64-bit Mersenne Twister and fetches seeds from
 * the system. Each byte or digit costs one engine step, so adding, removing or reordering draws
 * changes every later value of a seeded run.
 */
#include "core/random.hpp"

#include <openssl/rand.h>

namespace sim {

std::string Random::bytes(std::size_t count) {
  std::string out(count, '\0');
  for (auto& c : out) c = static_cast<char>(engine_() & 0xff);
  return out;
}

std::string Random::hex(std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (unsigned char c : bytes(count)) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string Random::digits(std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + engine_() % 10));
  return out;
}

std::uint64_t Random::systemSeed() {
  std::uint64_t seed = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) seed = std::random_device{}();
  return seed;
}

}  // namespace sim
