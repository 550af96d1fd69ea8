// The name a download is saved under in the Downloads folder: the engine's copy number
// undone where it is not needed, the name cleaned, then made free.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quadrivia {

// Whether a full path counts as taken.
using NameTaken = std::function<bool(const std::filesystem::path& path)>;

// Taken on disk: an entry of that name exists, a link to nothing included. "." and ".."
// always count as taken, since they name the folder itself and its parent, never a file to
// create.
bool taken_on_disk(const std::filesystem::path& path);

// "report (2).pdf" becomes "report.pdf" when that is taken in the folder; otherwise the
// name is kept. The copy number must stand right before the first ".".
std::string strip_copy_number(const std::filesystem::path& folder, std::string_view name,
                              const NameTaken& taken = taken_on_disk);

// Drops control and direction characters, replaces "/", ":" and "\" with "_", and
// trims white space and leading dots; never empty ("download").
std::string clean_file_name(std::string_view name);

// The folder joined with name, or with "stem (n)ext" for the first n that is free.
std::filesystem::path unique_download_path(const std::filesystem::path& folder,
                                           std::string_view name,
                                           const NameTaken& taken = taken_on_disk);

}  // namespace quadrivia
