// Semantic versions (semver.org 2.0.0): parse and print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quadrivia {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;     // without the "-"
  std::string build_metadata;  // without the "+"
  friend bool operator==(const Version&, const Version&) = default;
};

Result<Version> parse_version(std::string_view text);
std::string version_text(const Version& version);

}  // namespace quadrivia
