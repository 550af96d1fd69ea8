/*
 * Builds a download's destination in steps the caller chains: an engine copy number such as " (2)"
 * is removed only when the plain name is already taken, the name is cleaned of control, direction
 * and separator characters, and a free " (n)" variant is found when the name is in use. Whether a
 * path is taken is a predicate passed in, taken_on_disk by default, so the same steps can also
 * count paths held by other means.
 */
#include "bridge/download_naming.h"

#include <system_error>
#include <utility>

#include "bridge/code_points.h"

namespace quadrivia {

namespace {

bool names_a_folder(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name == "." || name == "..";
}

bool is_ascii_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The stem before the last "." and the extension from it; a leading "." alone, and the
// names "." and "..", belong to the stem.
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  if (name == "." || name == "..") return {name, {}};
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 keeps the whole name as stem: ".profile" taken gives ".profile (1)", not "
  // (1).profile".
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

bool taken_on_disk(const std::filesystem::path& path) {
  // The entry itself, not what it points to: a link to a missing file is a name in use, and
  // a download written there would land wherever the link leads.
  std::error_code error;
  const std::filesystem::file_status entry = std::filesystem::symlink_status(path, error);
  return names_a_folder(path) || std::filesystem::exists(entry);
}

std::string strip_copy_number(const std::filesystem::path& folder, std::string_view name,
                              const NameTaken& taken) {
  // Unlike split_extension this splits at the first dot: "report (2).tar.gz" gives stem "report
  // (2)" and rest "tar.gz".
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string(name);
  const std::string_view stem = name.substr(0, dot);
  const std::string_view rest = name.substr(dot + 1);
  if (stem.empty() || stem.back() != ')') return std::string(name);
  const std::string_view inside = stem.substr(0, stem.size() - 1);
  const std::size_t open = inside.rfind(" (");
  if (open == std::string_view::npos) return std::string(name);
  // Only digits between " (" and ")" count: "notes (draft).txt" and "a ().txt" are returned
  // unchanged.
  if (!is_ascii_digits(inside.substr(open + 2))) return std::string(name);

  std::string candidate(inside.substr(0, open));
  candidate += '.';
  candidate += rest;
  return taken(folder / candidate) ? candidate : std::string(name);
}

std::string clean_file_name(std::string_view name) {
  std::u32string kept;
  for (char32_t c : decode_utf8(name)) {
    // U+200E and U+200F, the direction marks, are dropped with the other direction controls.
    if (is_control(c) || c == 0x200E || c == 0x200F || is_bidi_control(c)) continue;
    kept.push_back(c == U'/' || c == U':' || c == U'\\' ? U'_' : c);
  }
  std::u32string_view cleaned = trim_white_space(kept);
  while (!cleaned.empty() && cleaned.front() == U'.') cleaned.remove_prefix(1);
  cleaned = trim_white_space(cleaned);
  return cleaned.empty() ? std::string("download") : encode_utf8(cleaned);
}

std::filesystem::path unique_download_path(const std::filesystem::path& folder,
                                           std::string_view name, const NameTaken& taken) {
  std::filesystem::path path = folder / std::string(name);
  if (!taken(path)) return path;
  const auto [stem, extension] = split_extension(name);
  // Counts up from 1 with no upper bound until taken answers false: with "a.pdf" taken it tries "a
  // (1).pdf", then "a (2).pdf".
  for (unsigned long long n = 1;; ++n) {
    std::string candidate(stem);
    candidate += " (" + std::to_string(n) + ")";
    candidate += extension;
    path = folder / candidate;
    if (!taken(path)) return path;
  }
}

}  // namespace quadrivia
