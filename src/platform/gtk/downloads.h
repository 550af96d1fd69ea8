// Downloads of every web view of the context, handed to the download hook of the
// window they come from.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>

#include "platform/result.h"

namespace quadrivia {

class GtkApp;

void watch_downloads(WebKitWebContext* context, std::weak_ptr<GtkApp> app);

// The user's Downloads folder: the XDG Downloads directory, else $HOME/Downloads; made,
// with its parents, when it is missing.
Result<std::filesystem::path> resolve_download_dir();

}  // namespace quadrivia
