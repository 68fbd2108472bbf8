/*
 * Damages JSON answers and stream frames according to two optional rules, one for answers and one
 * for frames. A rule first checks whether the call or frame fits, then draws against its rate, and
 * only then picks one kind of damage. All draws come from one shared generator that set() reseeds,
 * so the outcome depends on the order of the calls as well as on the seed. damageData and
 * damageValue call each other to go down into nested JSON, while repeatRows only duplicates rows
 * and keeps their values.
 */
#include "server/garble.hpp"
#include "core/text.hpp"

#include <algorithm>

namespace sim::server {
namespace {

// The order follows the enum values: describe() indexes both tables with the mode cast to int, and
// answerMode() and frameMode() map the same positions back. A new mode needs the same place in the
// enum and here.
const char* const kAnswerModes[] = {"data", "envelope", "repeat"};
const char* const kFrameModes[] = {"fields", "shape", "repeat"};

using sim::core::split;

}  // namespace

// Everything a run depends on is reset together: the generator, the remembered frames and the
// counters. A frame left over from an earlier run would otherwise be repeated into the new one and
// break the replay from the seed.
void Garbler::set(std::uint64_t seed, std::optional<Answers> answers, std::optional<Frames> frames) {
  seed_ = seed;
  random_.reseed(seed);
  answers_ = std::move(answers);
  frames_ = std::move(frames);
  lastFrames_.clear();
  answersDamaged_ = framesDamaged_ = 0;
}

std::optional<Garbler::AnswerMode> Garbler::answerMode(const std::string& name) {
  if (name == kAnswerModes[0]) return AnswerMode::Data;
  if (name == kAnswerModes[1]) return AnswerMode::Envelope;
  if (name == kAnswerModes[2]) return AnswerMode::Repeat;
  return std::nullopt;
}

std::optional<Garbler::FrameMode> Garbler::frameMode(const std::string& name) {
  if (name == kFrameModes[0]) return FrameMode::Fields;
  if (name == kFrameModes[1]) return FrameMode::Shape;
  if (name == kFrameModes[2]) return FrameMode::Repeat;
  return std::nullopt;
}

// The whole path has to match, not just a part of it. For "/a*c" against "/abcc", the star first
// takes nothing, "b" fails against "c", and the star grows to "b". The first "c" then matches, but
// the pattern is used up with one "c" left, so the star grows to "bc" and the last "c" completes
// the match.
bool Garbler::matches(const std::string& pattern, const std::string& path) {
  // Glob with "*" only; iterative, with one back-track point, so no pattern can make it slow.
  std::size_t p = 0, s = 0, star = std::string::npos, mark = 0;
  while (s < path.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = s;
    } else if (p < pattern.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
    } else if (star != std::string::npos) {
      // On a mismatch the latest star takes one more character and the pattern restarts right
      // behind it. Earlier stars need no second try, since the latest one can take up anything
      // they could.
      p = star + 1;
      s = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// With n of 1 or less the result is 0 and no random number is used up, so the later draws do not
// shift.
std::int64_t Garbler::pick(std::int64_t n) {
  return n <= 1 ? 0 : static_cast<std::int64_t>(random_.next() % static_cast<std::uint64_t>(n));
}

// A rate of 0 or 1 is decided without a draw. Otherwise the top 53 bits are divided by 2^53, which
// gives a value from 0 up to but not including 1 that a double holds exactly.
bool Garbler::chance(double p) {
  if (p >= 1) return true;
  if (p <= 0) return false;
  return static_cast<double>(random_.next() >> 11) / 9007199254740992.0 < p;
}

std::string Garbler::longText() {
  // Long, without spaces to break at, with markup that must show as text, and characters beyond ASCII.
  std::string out = "<b>garbled</b><img src=x onerror=alert(1)>";
  const std::string unit = "W\xE2\x80\x94\xC3\xA9";  // "W—é"
  // Between 1500 and 2999 units of 6 bytes each, so 9000 to 17994 bytes follow the markup.
  const std::int64_t n = 1500 + pick(1500);
  for (std::int64_t i = 0; i < n; ++i) out += unit;
  return out;
}

Json Garbler::damageValue(const Json& v, int depth) {
  // One way of going wrong for one value.
  switch (pick(8)) {
    case 0: return nullptr;
    case 1:  // numbers as text, texts as numbers
      if (v.is_number()) return v.dump();
      if (v.is_string()) return -987654321.5;
      return "garbled";
    case 2:  // the wrong kind of container, or of scalar
      if (v.is_array()) return Json::object({{"garbled", true}});
      if (v.is_object()) return Json::array({1, "two", nullptr});
      if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
      return Json::object();
    case 3:  // empty
      if (v.is_array()) return Json::array();
      if (v.is_object()) return Json::object();
      if (v.is_string()) return "";
      return 0;
    case 4: return longText();
    case 5:  // numbers at their extremes
      return pick(2) ? Json(-1e300) : Json(9007199254740993.0);
    case 6: return pick(2) ? Json(true) : Json(Json::array({Json::array()}));
    default:
      // Deeper: damage inside the container rather than the container itself.
      if (depth < 6 && v.is_object() && !v.empty()) return damageData(v);
      if (depth < 6 && v.is_array() && !v.empty()) return damageData(v);
      return nullptr;
  }
}

Json Garbler::damageData(const Json& data) {
  Json out = data;
  if (out.is_object() && !out.empty()) {
    // Some fields go missing, some change; at least one of them is touched.
    std::vector<std::string> keys;
    // The keys are copied first because erasing a field while iterating over the object would
    // invalidate the iterator.
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    bool touched = false;
    for (const auto& k : keys) {
      // Each field is hit with a chance of 0.35. The last key is taken by force when none was hit
      // before it: with a, b and c, if a and b are passed over, c is damaged whatever its draw
      // says. Comparing addresses works because k refers to an element of keys.
      if (!chance(0.35) && (touched || &k != &keys.back())) continue;
      touched = true;
      if (pick(4) == 0) {
        out.erase(k);
      } else {
        out[k] = damageValue(out[k], 1);
      }
    }
    return out;
  }
  if (out.is_array() && !out.empty()) {
    switch (pick(4)) {
      case 0: return Json::array();
      case 1: out.push_back(nullptr); return out;
      default: {
        // Exactly one element is hit and its neighbours stay intact, so a client meets one bad row
        // among good ones. A nested container is damaged inside, anything else is replaced.
        const std::size_t i = static_cast<std::size_t>(pick(static_cast<std::int64_t>(out.size())));
        out[i] = out[i].is_object() || out[i].is_array() ? damageData(out[i]) : damageValue(out[i], 1);
        return out;
      }
    }
  }
  // Scalars, null and empty containers have nothing inside to damage, so the value itself is
  // replaced.
  return damageValue(out, 1);
}

Json Garbler::repeatRows(const Json& data, int depth) {
  // Every list of objects gets copies of some of its items right after them; the lists inside items too.
  if (depth > 6) return data;
  Json out = data;
  if (out.is_object()) {
    for (auto it = out.begin(); it != out.end(); ++it) it.value() = repeatRows(it.value(), depth + 1);
    return out;
  }
  if (!out.is_array()) return out;
  Json rows = Json::array();
  bool repeated = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The row is treated before it is copied, so both copies are identical down to the repeated
    // rows of their inner lists. If neither draw hits, [{id:1},{id:2}] becomes
    // [{id:1},{id:2},{id:2}]. Rows that are not objects pass through once.
    Json row = repeatRows(out[i], depth + 1);
    rows.push_back(row);
    // At least the last object repeats when no other did.
    if (row.is_object() && (chance(0.3) || (!repeated && i + 1 == out.size()))) {
      rows.push_back(row);
      repeated = true;
    }
  }
  return rows;
}

bool Garbler::answer(const std::string& method, const std::string& path, Response& r) {
  if (!answers_ || r.raw) return false;
  if (!answers_->method.empty() && answers_->method != method) return false;
  if (std::none_of(answers_->paths.begin(), answers_->paths.end(), [&](const std::string& p) { return matches(p, path); }))
    return false;
  // The rate is drawn only after the method and path fit, so calls outside the rule do not change
  // which later answers are damaged.
  if (!chance(answers_->rate)) return false;
  ++answersDamaged_;
  if (answers_->mode == AnswerMode::Data) {
    if (!r.json.is_object()) r.json = Json::object();
    // An answer without data is treated as if data were null, so the field exists afterwards,
    // holding some wrong value.
    r.json["data"] = damageData(r.json.contains("data") ? r.json["data"] : Json(nullptr));
    return true;
  }
  if (answers_->mode == AnswerMode::Repeat) {
    if (r.json.is_object() && r.json.contains("data")) r.json["data"] = repeatRows(r.json["data"], 0);
    return true;
  }
  static const char* const kBroken[] = {
      "", "null", "[]", "\"Success\"", "42", "{\"data\":", "<html><body>Bad Gateway</body></html>", "{\"message\":5}",
      "{\"data\":{},\"message\":null}", "{\"Data\":null,\"Message\":\"Success\"}"};
  // One index more than the table has: with its 10 entries pick gives 0 to 10, and 10 stands for
  // the long text.
  const auto i = pick(static_cast<std::int64_t>(std::size(kBroken)) + 1);
  r.raw = i < static_cast<std::int64_t>(std::size(kBroken)) ? std::string(kBroken[i]) : longText();
  // The type still says JSON, even for the HTML page, so a client that trusts the header runs into
  // the parse error.
  r.contentType = "application/json";
  return true;
}

std::string Garbler::damageField(const std::string& f) {
  switch (pick(7)) {
    case 0: return "";
    case 1: return "NaN";
    case 2: return "null";
    case 3: return longText();
    // The exponent puts an ordinary number beyond the range of a double: "12.5" becomes
    // "-12.5e400".
    case 4: return "-" + (f.empty() ? std::string("1") : f) + "e400";
    case 5: return "abc:def:ghi_1:2";
    default: return f + ",00";  // a decimal comma
  }
}

std::string Garbler::frame(const std::string& endpoint, const std::string& text) {
  if (!frames_ || text == "pong") return text;
  if (!frames_->endpoint.empty() && frames_->endpoint != endpoint) return text;
  const auto dollar = text.find('$');
  // Without a "$" the position is npos, and substr then takes the whole text as the type.
  const std::string type = text.substr(0, dollar);
  if (!frames_->types.empty() && std::find(frames_->types.begin(), frames_->types.end(), type) == frames_->types.end())
    return text;
  if (frames_->mode == FrameMode::Repeat) {
    auto& last = lastFrames_[endpoint + ' ' + type];
    // The first frame of a type has nothing to repeat and goes out as it is. The stored frame
    // changes only when a frame passes undamaged: if A passes, B is hit and C passes, the client
    // sees A, A, C. Several hits in a row therefore send the same old frame each time.
    if (last.empty() || !chance(frames_->rate)) {
      last = text;
      return text;
    }
    ++framesDamaged_;
    return last;
  }
  if (!chance(frames_->rate)) return text;
  ++framesDamaged_;
  if (frames_->mode == FrameMode::Shape) {
    switch (pick(7)) {
      case 0: return "";
      case 1: return type;  // no "$"
      case 2: return "$" + (dollar == std::string::npos ? std::string() : text.substr(dollar + 1));  // no type
      case 3: return "$$$";
      case 4: return "{\"type\":\"" + type + "\",\"data\":null}";
      case 5: return longText() + text.substr(dollar == std::string::npos ? text.size() : dollar);  // an unknown type
      default: {
        std::string out = text;  // the type's "$" turned into a field separator
        if (dollar != std::string::npos) out[dollar] = '|';
        return out;
      }
    }
  }
  if (dollar == std::string::npos) return text;
  auto fields = split(text.substr(dollar + 1), '|');
  switch (pick(3)) {
    case 0:  // too few fields
      // Keeps 0 to size - 1 of the fields, so at least one is lost. If none is left, the loop
      // below has nothing to do and the frame goes out as the type and "$" alone.
      fields.resize(static_cast<std::size_t>(pick(static_cast<std::int64_t>(fields.size()))));
      break;
    case 1:  // more than expected
      fields.push_back(damageField(fields.back()));
      fields.push_back("");
      break;
    default: break;
  }
  bool touched = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // As with object fields, the last one is damaged by force if no other was.
    if (!chance(0.3) && (touched || i + 1 != fields.size())) continue;
    touched = true;
    fields[i] = damageField(fields[i]);
  }
  std::string out = type + '$';
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "|" : "") + fields[i];
  return out;
}

Json Garbler::describe() const {
  Json out{{"seed", seed_}, {"answersDamaged", answersDamaged_}, {"framesDamaged", framesDamaged_}};
  if (answers_)
    out["answers"] = {{"paths", answers_->paths}, {"method", answers_->method},
                      {"mode", kAnswerModes[static_cast<int>(answers_->mode)]}, {"rate", answers_->rate}};
  if (frames_)
    out["frames"] = {{"types", frames_->types}, {"endpoint", frames_->endpoint},
                     {"mode", kFrameModes[static_cast<int>(frames_->mode)]}, {"rate", frames_->rate}};
  return out;
}

}  // namespace sim::server
