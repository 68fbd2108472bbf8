#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/random.hpp"
#include "server/router.hpp"

namespace sim::server {

// Robustness scenarios: answers of chosen API paths and frames of chosen types come back damaged, the way a
// faulty back end might send them. Seeded, so the same requests in the same order are damaged the same way.
class Garbler {
public:
  enum class AnswerMode {
    Data,      // `{data, message}` stays; inside `data`: wrong types, missing fields, null, empty lists, long texts
    Envelope,  // the answer itself breaks: not an object, no `data`, not JSON at all
    Repeat,    // lists inside `data` repeat rows, so the keys of their items repeat
  };
  enum class FrameMode {
    Fields,  // "type$fields" stays; fields are emptied, dropped, retyped, lengthened
    Shape,   // the frame loses its shape: no "$", no type, empty, JSON, very long
    Repeat,  // the last frame of the same type goes out again in its place (its ids repeat)
  };
  struct Answers {
    std::vector<std::string> paths;  // API paths without "/api"; "*" matches any run of characters
    std::string method;              // empty: any
    AnswerMode mode = AnswerMode::Data;
    double rate = 1;                 // share of matching answers damaged
  };
  struct Frames {
    std::vector<std::string> types;  // frame types ("price", "order_book" ...); empty: every type
    std::string endpoint;            // "market", "trade" or empty for both
    FrameMode mode = FrameMode::Fields;
    double rate = 1;
  };

  explicit Garbler(std::uint64_t seed) : random_(seed), seed_(seed) {}
  void set(std::uint64_t seed, std::optional<Answers> answers, std::optional<Frames> frames);
  void reset(std::uint64_t seed) { set(seed, std::nullopt, std::nullopt); }
  bool active() const { return answers_ || frames_; }

  // Damages a JSON answer of this call when a rule takes it; whether it did.
  bool answer(const std::string& method, const std::string& path, Response& r);
  // The frame as it goes out on that endpoint ("market" or "trade"): damaged or as it was.
  std::string frame(const std::string& endpoint, const std::string& text);

  Json describe() const;
  static bool matches(const std::string& pattern, const std::string& path);
  static std::optional<AnswerMode> answerMode(const std::string& name);
  static std::optional<FrameMode> frameMode(const std::string& name);

private:
  std::int64_t pick(std::int64_t n);  // 0 .. n-1
  bool chance(double p);
  Json damageValue(const Json& v, int depth);
  Json damageData(const Json& data);
  Json repeatRows(const Json& data, int depth);
  std::string longText();
  std::string damageField(const std::string& f);

  Random random_;
  std::uint64_t seed_;
  std::optional<Answers> answers_;
  std::optional<Frames> frames_;
  std::map<std::string, std::string> lastFrames_;  // by endpoint and type, for Repeat
  std::uint64_t answersDamaged_ = 0, framesDamaged_ = 0;
};

}  // namespace sim::server
