// The record from which the application is built. Every value is fixed when the program
// is built; only the page policy is rewritten, once, before the application exists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/version.h"
#include "startup/local_pages.h"
#include "startup/page_policy.h"

namespace quadrivia {

struct ShellConfig {
  std::string product_name;
  std::string version;
  std::string bundle_identifier;
  std::optional<PagePolicy> page_policy;
  std::string pages_folder;  // where the pages are taken from at build time only
  std::vector<std::string> bundle_icons;
  std::vector<std::string> declared_windows;  // every window is created in code
  std::optional<std::string> tray_icon;
  std::vector<std::string> capabilities;
};

struct PackageMetadata {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Pages reach no command of the framework: no capability is declared and nothing is
// granted. This platform has no command channel at all; the empty list records the intent.
struct PermissionSets {
  std::vector<std::string> granted_commands;
};

struct ShellContext {
  ShellConfig config;
  LocalPages local_pages;
  IconImage default_window_icon;
  PackageMetadata package;
  PermissionSets permission_sets;
};

// Called once, on the start-up thread.
ShellContext build_context(LocalPages local_pages);

}  // namespace quadrivia
