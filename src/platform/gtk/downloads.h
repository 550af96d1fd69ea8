// Downloads of every web view of the context, handed to the download hook of the
// window they come from.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace quadrivia {

class GtkApp;

void watch_downloads(WebKitWebContext* context, std::weak_ptr<GtkApp> app);

}  // namespace quadrivia
