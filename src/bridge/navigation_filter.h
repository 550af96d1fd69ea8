// Every navigation of a suite web view, sub-frames included, is asked about here first:
// the page bridge on reserved paths, then the policy by the address's class.
#pragma once

#include <string>

#include "platform/app.h"
#include "platform/url.h"

namespace quadrivia {

// True lets the navigation go ahead; false cancels it, and nothing of it reaches the
// network. Runs on the main thread and never waits.
bool handle_navigation(const App& app, const Url& base_url, const std::string& label,
                       const Url& address);

}  // namespace quadrivia
