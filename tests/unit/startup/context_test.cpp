/*
 * Tests that build_context fills the fixed shell configuration from the built-in local pages, and
 * that app_config_from carries it into the framework's AppConfig. The checks pin the product name,
 * version, bundle identifier, page policy, icon list and the embedded 32-pixel window icon. They
 * also show that no windows, capabilities or granted commands are declared. In the AppConfigFrom
 * test the policy is read after extend_connect_src, so it is the widened policy that
 * app_config_from must carry.
 */
#include <gtest/gtest.h>

#include "build_settings.h"
#include "startup/product.h"
#include "startup/shell_context.h"
#include "startup/startup_sequence.h"

namespace quadrivia::embedded {
// Gives the test the embedded icon bytes, which are defined in another translation unit, so it can
// compare the icon's pointer with them.
extern const std::string_view window_icon_rgba;
}  // namespace quadrivia::embedded

namespace quadrivia {
namespace {

TEST(BuildContext, FillsTheFixedConfiguration) {
  const ShellContext context = build_context(LocalPages::built_in());
  const ShellConfig& config = context.config;
  EXPECT_EQ(config.product_name, "Quadrivia Suite");
  EXPECT_EQ(config.version, "0.1.0");
  EXPECT_EQ(config.bundle_identifier, BUNDLE_IDENTIFIER);
  EXPECT_EQ(config.bundle_identifier.size(), 25u);
  ASSERT_TRUE(config.page_policy);
  EXPECT_EQ(std::get<std::string>(*config.page_policy), CONFIGURED_CSP);
  EXPECT_EQ(config.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                           "icons/128x128@2x.png",
                                                           "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_TRUE(config.declared_windows.empty());
  EXPECT_TRUE(config.capabilities.empty());
  EXPECT_TRUE(context.permission_sets.granted_commands.empty());

  EXPECT_EQ(context.package.version, (Version{0, 1, 0, "", ""}));
  // The version's text parts are empty, so version_text gives just the three numbers.
  EXPECT_EQ(version_text(context.package.version), "0.1.0");
  EXPECT_EQ(context.package.description.size(), 67u);
  EXPECT_TRUE(context.local_pages.find_page("/index.html"));
}

TEST(BuildContext, WindowIconIsThe32PixelPicture) {
  const IconImage icon = build_context(LocalPages::built_in()).default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 4096 bytes is 32 × 32 pixels at 4 RGBA bytes each. The icon points at those same bytes, not at
  // a copy.
  ASSERT_EQ(embedded::window_icon_rgba.size(), 4096u);
  ASSERT_EQ(static_cast<const void*>(icon.rgba),
            static_cast<const void*>(embedded::window_icon_rgba.data()));
  // Alpha is the fourth byte of pixel (x, y) in row-major order; for example pixel (16, 4) sits at
  // byte (4 × 32 + 16) × 4 + 3 = 579.
  auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  // Transparent ground around a rounded square; opaque inside.
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 4), 255);
  EXPECT_EQ(alpha(4, 16), 255);
}

TEST(AppConfigFrom, CarriesWhatTheFrameworkNeeds) {
  ShellContext context = build_context(LocalPages::built_in());
  extend_connect_src(context);
  const std::string policy = std::get<std::string>(*context.config.page_policy);
  const AppConfig config = app_config_from(std::move(context));
  EXPECT_EQ(config.product_name, PRODUCT_NAME);
  EXPECT_EQ(config.bundle_identifier, BUNDLE_IDENTIFIER);
  EXPECT_EQ(config.page_policy, policy);
  EXPECT_EQ(version_text(config.version), "0.1.0");
  ASSERT_TRUE(config.default_window_icon);
  EXPECT_EQ(config.default_window_icon->width, 32u);
  ASSERT_TRUE(config.pages);
  // The built-in pages reach AppConfig, so /avvio.js still resolves there.
  EXPECT_TRUE(config.pages->find_page("/avvio.js"));
  // With no host argument no early lookup is set; the next test passes one.
  EXPECT_FALSE(config.early_dns_host);
}

TEST(AppConfigFrom, NamesTheSuiteHostForAnEarlyLookup) {
  const AppConfig config =
      app_config_from(build_context(LocalPages::built_in()), std::string("suite.example.com"));
  EXPECT_EQ(config.early_dns_host, "suite.example.com");
}

}  // namespace
}  // namespace quadrivia
