// Downloads: only from the suite's origin, straight into the Downloads folder under a
// cleaned name that replaces nothing, and each one announced when it ends.
#pragma once

#include "platform/app.h"
#include "platform/url.h"

namespace quadrivia {

// Requested: true accepts into event's destination, as set here. Finished: announces the
// outcome and answers true. Runs on the main thread.
bool handle_download(const Url& base_url, const Window& window, DownloadEvent& event);

}  // namespace quadrivia
