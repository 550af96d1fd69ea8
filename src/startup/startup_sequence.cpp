/*
 * Holds the start-up steps that can fail, each of which ends the program through fatal_stop with
 * its own message instead of returning an error. The context is built on a separate thread with an
 * 8 MiB stack and joined at once. app_config_from then turns the finished context into the
 * framework's configuration, rendering the policy as text.
 */
#include "startup/startup_sequence.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/os.h"
#include "startup/product.h"

namespace quadrivia {

Url parse_base_url(std::string_view setting_text) {
  Result<Url> parsed = parse_url(setting_text);
  if (!parsed) {
    fatal_stop("QUADRIVIA_SUITE_URL è validato da ValidateSettings.cmake: " + parsed.error().text);
  }
  return std::move(parsed).value();
}

ShellContext make_context_on_thread(LocalPages local_pages) {
  auto thread = spawn_thread<ShellContext>(
      CONTEXT_THREAD_NAME, CONTEXT_STACK_SIZE,
      [pages = std::move(local_pages)]() mutable { return build_context(std::move(pages)); });
  // Only a refused thread stops the program; otherwise join blocks until build_context has
  // returned the context.
  if (!thread) fatal_stop("unable to create thread with 8MiB stack: " + thread.error().text);
  return thread->join();
}

AppConfig app_config_from(ShellContext context, std::optional<std::string> suite_host) {
  std::optional<std::string> policy;
  // A context without a policy gives the framework no policy at all, rather than an empty text.
  if (context.config.page_policy) policy = policy_text(*context.config.page_policy);
  return AppConfig{
      .product_name = std::move(context.config.product_name),
      .bundle_identifier = std::move(context.config.bundle_identifier),
      .page_policy = std::move(policy),
      .pages = std::make_shared<const LocalPages>(std::move(context.local_pages)),
      .default_window_icon = context.default_window_icon,
      .version = std::move(context.package.version),
      .early_dns_host = std::move(suite_host),
  };
}

App build_shell_app(ShellContext context, AppHooks hooks, std::optional<std::string> suite_host) {
  Result<App> app =
      build_app(app_config_from(std::move(context), std::move(suite_host)), std::move(hooks));
  if (!app) fatal_stop("avvio di " + std::string(PRODUCT_NAME) + ": " + app.error().text);
  return std::move(app).value();
}

}  // namespace quadrivia
