// Internals of the file services in os.cpp, open to its unit tests so that they can make
// reading a folder fail. Not for use elsewhere.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/result.h"

namespace quadrivia::os_detail {

// Calls visit with the name of each entry of the folder, "." and ".." left out. An error
// reading the folder, at its opening or midway, ends the walk and is given back.
using FolderWalk = Status (*)(const std::filesystem::path& folder,
                              const std::function<void(std::string_view name)>& visit);

// The walk write_file uses: opendir(3) and readdir(3).
Status walk_folder(const std::filesystem::path& folder,
                   const std::function<void(std::string_view name)>& visit);

// write_file, with the walk its sweep of stale temporaries goes through.
Status write_file_walking(const std::filesystem::path& path, std::string_view content,
                          FolderWalk walk);

}  // namespace quadrivia::os_detail
