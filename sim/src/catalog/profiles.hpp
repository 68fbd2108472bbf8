#pragma once
#include "market/instruments.hpp"
#include "server/router.hpp"

namespace sim::catalog {

// The company profile of a listed stock: invented but stable texts, the same on every call and every run.
server::Json companyProfile(const market::Listing& listing);

}  // namespace sim::catalog
