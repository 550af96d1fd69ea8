// The one routine through which every suite window is made.
#pragma once

#include <string>

#include "platform/app.h"
#include "platform/url.h"

namespace quadrivia {

// A builder carrying the title, the minimum size, the four web-view hooks and the three
// injected scripts; the caller adds size, place and anything else and then builds it.
WindowBuilder build_suite_window(const App& app, std::string label, StartAddress start,
                                 const Url& base_url);

}  // namespace quadrivia
