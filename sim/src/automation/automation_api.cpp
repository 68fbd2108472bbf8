/*
 * Translates web requests on automated orders into calls on the AutoOrders store, and the store's
 * answers into JSON. A trading route first resolves the kind in its path; create and amend then
 * have parse turn the body into Params, which the store accepts or refuses. parse looks only at
 * presence and type, so whether the values make sense is left to the store. A refusal travels as
 * plain text from either stage and is sent on with an error status. Trading routes act for the
 * logged-in user, while the control route takes the username from its query.
 */
#include "automation/automation_api.hpp"

#include <cctype>
#include <cmath>

namespace sim::automation {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

// The cast to unsigned char matters: toupper is undefined for a negative char, which a non-ASCII
// byte can be.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A whole number of the body (integral doubles included); nothing otherwise.
std::optional<std::int64_t> whole(const Json& j, const char* name) {
  // A missing field, a string, null or a fraction all give nothing, so callers need one message
  // for all of them. 100 and 100.0 both give 100, 100.5 gives nothing.
  if (!j.contains(name)) return std::nullopt;
  const Json& v = j[name];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Below 1e15 a double still holds each whole number exactly and the cast cannot overflow.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// A missing field and one of another type both read as empty, so a caller that needs the field has
// to refuse the empty string itself.
std::string textOf(const Json& j, const char* name) {
  return j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : std::string();
}

// Halves go away from zero: 1234.567 becomes 1234.57.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// The record of a create or amend body, in the kind's own field names.
std::variant<Params, std::string> parse(Kind kind, const Json& body) {
  // Checked first so that an array or a bare value gets this message instead of "code is
  // required".
  if (!body.is_object()) return std::string("Invalid automated order");
  Params p;
  p.code = upper(textOf(body, "code"));
  if (p.code.empty()) return std::string("code is required");
  // The chosen names serve both the lookup and the refusal text, and toJson writes the same ones;
  // change them together.
  const char* qtyField = kind == Kind::StopLoss || kind == Kind::TakeProfit ? "executeQty" : "executeVolume";
  const char* triggerField = kind == Kind::Conditional ? "triggerPriceStart" : "triggerPrice";
  const auto lots = whole(body, qtyField);
  const auto trigger = whole(body, triggerField);
  if (!lots) return std::string(qtyField) + " must be a whole number";
  if (!trigger) return std::string(triggerField) + " must be a whole number";
  p.lots = *lots;
  p.trigger = *trigger;
  p.mode = textOf(body, "executePriceMode");
  // Outside CUSTOM mode a customExecutePrice in the body is ignored and the price stays 0.
  if (kind != Kind::TrailingStop && p.mode == "CUSTOM") {
    const auto custom = whole(body, "customExecutePrice");
    if (!custom) return std::string("customExecutePrice must be a whole number");
    p.customPrice = *custom;
  }
  if (kind == Kind::TrailingStop) {
    // Read as a double, not through whole, because a percentage may have a fraction such as 2.5.
    if (!body.contains("stopPercentage") || !body["stopPercentage"].is_number())
      return std::string("stopPercentage must be a number");
    p.stopPercentage = body["stopPercentage"].get<double>();
    if (!std::isfinite(p.stopPercentage)) return std::string("stopPercentage must be a number");
  }
  if (kind == Kind::Conditional) {
    const std::string side = textOf(body, "transactionType");
    // Only the code is upper-cased, so "buy" is refused here. The other kinds skip this block and
    // keep buy false, which means sell.
    if (side != "BUY" && side != "SELL") return std::string("transactionType must be BUY or SELL");
    p.buy = side == "BUY";
    p.condition = textOf(body, "triggerCondition");
    // Only RANGE needs a second price; for other conditions triggerEnd stays 0. The condition's
    // name is passed on unchecked.
    if (p.condition == "RANGE") {
      const auto end = whole(body, "triggerPriceEnd");
      if (!end) return std::string("triggerPriceEnd must be a whole number");
      p.triggerEnd = *end;
    }
  }
  p.expireDate = textOf(body, "expireDate");
  return p;
}

}  // namespace

// Uses the field names parse reads, so a client can send a record back as an amendment. The kind
// is not written, as the caller knows it from the path.
Json AutomationArea::toJson(const AutoOrder& o) {
  Json j{{"id", o.id}, {"code", o.code}};
  switch (o.kind) {
    case Kind::StopLoss:
    case Kind::TakeProfit:
      j["triggerPrice"] = o.trigger;
      j["executeQty"] = o.lots;
      j["executePriceMode"] = o.mode;
      j["customExecutePrice"] = o.customPrice;
      break;
    case Kind::TrailingStop:
      j["triggerPrice"] = o.trigger;
      j["executeVolume"] = o.lots;
      j["stopPercentage"] = o.stopPercentage;
      // Rounded for display only; the order keeps its exact stop price.
      j["calculatedStopPrice"] = round2(o.stopPrice);
      j["highestPrice"] = o.high;
      j["executePriceMode"] = o.mode;
      break;
    case Kind::Conditional:
      j["transactionType"] = o.buy ? "BUY" : "SELL";
      j["triggerCondition"] = o.condition;
      j["triggerPriceStart"] = o.trigger;
      j["triggerPriceEnd"] = o.triggerEnd;
      j["executeVolume"] = o.lots;
      j["executePriceMode"] = o.mode;
      j["customExecutePrice"] = o.customPrice;
      break;
  }
  j["expireDate"] = o.expireDate;
  j["status"] = o.status;
  j["message"] = o.message;
  j["orderId"] = o.orderId;
  return j;
}

void AutomationArea::registerRoutes(server::Router& api, server::Router& control) {
  // The kind's segment, or the answer for an unknown one.
  auto kindOf = [](Request& req) { return kindOfPath(req.params["kind"]); };

  api.get("/automation/{kind}", Guard::Trading, [this, kindOf](Request& req) {
    const auto kind = kindOf(req);
    if (!kind) return fail(404, "Not Found");
    const std::string status = req.query["status"];
    // A missing status reads as empty and is refused too; there is no default.
    if (status != "active" && status != "history") return fail(400, "status must be active or history");
    Json list = Json::array();
    for (const AutoOrder* o : orders_.list(req.principal->username, *kind, status == "active")) list.push_back(toJson(*o));
    return ok(list);
  });
  api.post("/automation/{kind}", Guard::Trading, [this, kindOf](Request& req) {
    const auto kind = kindOf(req);
    if (!kind) return fail(404, "Not Found");
    auto p = parse(*kind, req.json);
    if (auto* err = std::get_if<std::string>(&p)) return fail(400, *err);
    // The pointer in r is valid only until the store next changes, so it is turned into JSON at
    // once.
    const auto r = orders_.create(req.principal->username, *kind, std::get<Params>(p));
    if (auto* err = std::get_if<std::string>(&r)) return fail(400, *err);
    return ok(toJson(*std::get<const AutoOrder*>(r)), "Automated order created");
  });
  api.put("/automation/{kind}/{id}", Guard::Trading, [this, kindOf](Request& req) {
    const auto kind = kindOf(req);
    if (!kind) return fail(404, "Not Found");
    const std::string& id = req.params["id"];
    // The body may leave the id out. The string "501" and the number 501 both match the path 501;
    // any other type becomes "?" to force a mismatch.
    if (req.json.is_object() && req.json.contains("id")) {
      const Json& bodyId = req.json["id"];
      const std::string text = bodyId.is_string() ? bodyId.get<std::string>() : bodyId.is_number_integer() ? bodyId.dump() : "?";
      if (!text.empty() && text != id) return fail(400, "id does not match the path");
    }
    auto p = parse(*kind, req.json);
    if (auto* err = std::get_if<std::string>(&p)) return fail(400, *err);
    // 404 or 400 is chosen by comparing the refusal's text, so the store's wording and this
    // literal must stay identical.
    if (auto err = orders_.amend(req.principal->username, *kind, id, std::get<Params>(p)))
      return fail(*err == "Automated order not found" ? 404 : 400, *err);
    return ok(toJson(*orders_.find(req.principal->username, id)), "Automated order amended");
  });
  api.post("/automation/{kind}/cancelAll", Guard::Trading, [this, kindOf](Request& req) {
    const auto kind = kindOf(req);
    if (!kind) return fail(404, "Not Found");
    const int n = orders_.withdrawAll(req.principal->username, *kind);
    // Nothing to withdraw counts as a refusal, not as a success with 0.
    if (n == 0) return fail(400, "No active automated order to withdraw");
    return ok(Json{{"withdrawn", n}}, "Automated orders withdrawn");
  });
  api.post("/automation/{kind}/{id}/cancel", Guard::Trading, [this, kindOf](Request& req) {
    const auto kind = kindOf(req);
    if (!kind) return fail(404, "Not Found");
    const std::string& id = req.params["id"];
    if (auto err = orders_.withdraw(req.principal->username, *kind, id))
      return fail(*err == "Automated order not found" ? 404 : 400, *err);
    // A withdrawn order stays in the store as history, so it can still be looked up for the
    // answer.
    return ok(toJson(*orders_.find(req.principal->username, id)), "Automated order withdrawn");
  });

  control.get("/automation/state", Guard::None, [this](Request& req) {
    const std::string user = req.query["username"];
    Json out = Json::object();
    for (Kind k : {Kind::StopLoss, Kind::TrailingStop, Kind::Conditional, Kind::TakeProfit}) {
      Json list = Json::array();
      // Two passes put the active orders ahead of the ended ones in the kind's single list.
      for (bool active : {true, false})
        for (const AutoOrder* o : orders_.list(user, k, active)) list.push_back(toJson(*o));
      out[pathOf(k)] = list;
    }
    return ok(out);
  });
}

}  // namespace sim::automation
