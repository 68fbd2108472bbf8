#pragma once

namespace sim::identity {

// The bond site stand-in's page and script.
const char* bondSiteHtml();
const char* bondSiteScript();

}  // namespace sim::identity
