/*
 * Passes each command straight to answer_app_command and returns its result unchanged.
 */
#include "host.hpp"

namespace vantrel::app {

bool invoke_handler(fw::Invocation& inv) { return answer_app_command(inv); }

}  // namespace vantrel::app
