/*
 * Holds the in-memory user store: a fixed table of demo users and the live accounts built from it.
 * Accounts::reset copies the table into accounts_, replacing the plain password and PIN with
 * hashes, and find and userJson then work on those copies. The table itself stays unchanged, so a
 * later reset brings back the starting credentials and clears locks and failure counts. reset has
 * to run before find can return an account.
 */
#include "identity/accounts.hpp"

namespace sim::identity {
namespace {

// Folds ASCII letters only, independent of the locale; other bytes pass through unchanged.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

}  // namespace

const std::vector<DemoUser>& demoUsers() {
  // The rows are filled by position, so their order must follow the fields of DemoUser.
  static const std::vector<DemoUser> kUsers = {
      {"budi", "Budi@2025", "123456", kUser, {}, "Budi Santoso", "1000231", "budi.santoso@mail.example",
       "081234567801", "IDD0108B2345671", "VT001-1000231", false, 0.0015, 0.0025,
       {"Bank Central Nusantara", "bcn", "5270012345", "BUDI SANTOSO"},
       {"Bank Rakyat Merdeka", "brm", "0021019876543", "BUDI SANTOSO"}},
      {"siti", "Siti@2025", "234567", kUserFastTrade, {}, "Siti Rahmawati", "1000418", "siti.rahmawati@mail.example",
       "081234567802", "IDD2211S3456782", "VT001-1000418", true, 0.0015, 0.0025,
       {"Bank Syariah Amanah", "bsa", "7140023456", "SITI RAHMAWATI"},
       {"Bank Mandala Raya", "bmr", "1370008765432", "SITI RAHMAWATI"}},
      {"agus", "Agus@2025", "345678", kUserFastTradeVip, {}, "Agus Wijaya", "1000557", "agus.wijaya@mail.example",
       "081234567803", "IDD0504A4567893", "VT001-1000557", false, 0.0010, 0.0020,
       {"Bank Central Nusantara", "bcn", "5270034567", "AGUS WIJAYA"},
       {"Bank Negara Samudra", "bns", "0987654321", "AGUS WIJAYA"}},
      {"dewi", "Dewi@2025", "456789", kUserInternal, {}, "Dewi Lestari", "1000602", "dewi.lestari@mail.example",
       "081234567804", "IDD1712D5678904", "VT001-1000602", false, 0.0012, 0.0022,
       {"Bank Central Nusantara", "bcn", "5270045678", "DEWI LESTARI"},
       {"Bank Rakyat Merdeka", "brm", "0021011234567", "DEWI LESTARI"}},
      {"rina", "Rina@2025", "567890", kUser, {"research"}, "Rina Kusumawati", "1000779",
       "rina.kusumawati@mail.example", "081234567805", "IDD3009R6789015", "VT001-1000779", false, 0.0015, 0.0025,
       {"Bank Mandala Raya", "bmr", "1370012345678", "RINA KUSUMAWATI"},
       {"Bank Negara Samudra", "bns", "0912345678", "RINA KUSUMAWATI"}},
  };
  return kUsers;
}

// Rebuilding the vector invalidates Account pointers handed out earlier by find.
void Accounts::reset(Random& random) {
  accounts_.clear();
  for (const auto& demo : demoUsers()) {
    Account a;
    a.profile = demo;
    a.password = hashSecret(demo.password, random);
    a.pin = hashSecret(demo.pin, random);
    // Cleared after hashing, since the hashes are made from demo and not from this copy.
    a.profile.password.clear();
    a.profile.pin.clear();
    accounts_.push_back(std::move(a));
  }
}

// A linear search with both sides lowercased. Surrounding spaces are not removed here, so callers
// trim first where they accept typed input.
Account* Accounts::find(const std::string& username) {
  const std::string wanted = lower(username);
  for (auto& a : accounts_)
    if (lower(a.profile.username) == wanted) return &a;
  return nullptr;
}

nlohmann::json Accounts::userJson(const Account& a) {
  const auto& p = a.profile;
  return {{"role", p.role},         {"privilege", p.privilege}, {"accountNumber", p.accountNumber},
          {"name", p.name},         {"username", p.username},   {"email", p.email},
          {"profilePic", ""},       {"buyFee", p.buyFee},       {"sellFee", p.sellFee},
          {"syariah", p.syariah}};
}

}  // namespace sim::identity
