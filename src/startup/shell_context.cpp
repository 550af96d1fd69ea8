/*
 * Assembles the start-up record from the fixed product constants, the build settings and the pages
 * handed in, taking ownership of those pages. The page policy starts as the plain configured text,
 * which extend_connect_src later rewrites once. No window, tray icon or capability is declared,
 * and the permission sets stay empty.
 */
#include "startup/shell_context.h"

#include <utility>

#include "build_settings.h"
#include "startup/product.h"
#include "startup/window_icon.h"

namespace quadrivia {

ShellContext build_context(LocalPages local_pages) {
  ShellConfig config{
      .product_name = std::string(PRODUCT_NAME),
      .version = std::string(APP_VERSION),
      .bundle_identifier = std::string(BUNDLE_IDENTIFIER),
      .page_policy = PagePolicy(std::string(CONFIGURED_CSP)),
      .pages_folder = "../locale",
      .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                       "icons/icon.icns", "icons/icon.ico"},
      .declared_windows = {},
      .tray_icon = std::nullopt,
      .capabilities = {},
  };
  // The version text is fixed and valid.
  Version version = parse_version(APP_VERSION).value();
  // The context takes both the config and the local pages by move, so neither local is usable
  // after this statement.
  return ShellContext{
      .config = std::move(config),
      .local_pages = std::move(local_pages),
      .default_window_icon = built_in_window_icon(),
      .package = PackageMetadata{.name = std::string(PRODUCT_NAME),
                                 .version = std::move(version),
                                 .authors = "",
                                 .description = "Quadrivia Suite per Mac e Windows: la suite web "
                                                "in una finestra sua",
                                 .package_name = "quadrivia-suite"},
      .permission_sets = PermissionSets{},
  };
}

}  // namespace quadrivia
