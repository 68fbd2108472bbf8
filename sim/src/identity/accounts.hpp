#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/random.hpp"
#include "core/secrets.hpp"

namespace sim::identity {

enum Role { kUser = 1, kUserFastTrade = 2, kUserFastTradeVip = 3, kUserInternal = 4 };

struct BankAccount {
  std::string name;
  std::string code;  // picks the stand-in logo
  std::string acctNum;
  std::string ownerName;
};

// A demo user as shipped: the credentials are printed for people trying the sandbox.
struct DemoUser {
  std::string username;
  std::string password;
  std::string pin;
  int role;
  std::vector<std::string> privilege;
  std::string name;
  std::string accountNumber;
  std::string email;
  std::string phone;
  std::string sid;
  std::string sre;
  bool syariah;
  double buyFee;
  double sellFee;
  BankAccount rdn;
  BankAccount personal;
};

const std::vector<DemoUser>& demoUsers();

// The fee of a transfer out of the RDN, in rupiah (the user detail's `transferFee`).
inline constexpr std::int64_t kTransferFee = 6500;

struct Account {
  DemoUser profile;  // password and pin texts are cleared; only the hashes below count
  SecretHash password;
  SecretHash pin;
  int failedAttempts = 0;
  bool locked = false;
  bool passwordExpired = false;
};

// The user store, rebuilt from the demo users at start and on every reset.
class Accounts {
public:
  static constexpr int kMaxFailedAttempts = 5;

  void reset(Random& random);
  Account* find(const std::string& username);  // case-insensitive
  std::vector<Account>& all() { return accounts_; }

  static nlohmann::json userJson(const Account& a);

private:
  std::vector<Account> accounts_;
};

}  // namespace sim::identity
