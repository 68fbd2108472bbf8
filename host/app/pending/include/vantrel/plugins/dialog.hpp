#pragma once
// TEMPORARY stand-in until the real plug-in lands; removed then.
#include <vantrel/framework/plugin.hpp>
namespace vantrel::plugins {
fw::PluginPtr make_dialog_plugin();
}
