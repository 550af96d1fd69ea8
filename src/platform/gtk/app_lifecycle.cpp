// Building and running the application: GTK and the web context on the main thread,
// the menu from the menu hook, then the loop until the last window has gone.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/gtk/downloads.h"
#include "platform/gtk/glib_payload.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/icon_pixbuf.h"
#include "platform/gtk/local_scheme.h"
#include "platform/gtk/main_loop.h"
#include "platform/os.h"
#include "platform/painting.h"

namespace quadrivia {

namespace {

std::atomic<bool> app_built{false};

struct FirstTurn {
  std::shared_ptr<GtkApp> app;
};

// The loop's first turn: the setup hook, then the ready event.
gboolean on_first_turn(gpointer data) {
  const auto& app = GlibPayload<FirstTurn>::of(data).app;
  if (app->hooks().setup) {
    Status setup = app->hooks().setup(app);
    if (!setup) {
      fatal_stop("Failed to setup app: error encountered during setup hook: " + setup.error().text);
    }
  }
  app->deliver_run_event(RunEvent::Ready);
  return G_SOURCE_REMOVE;
}

// WebKit keeps what the pages store, and its cache, in folders named after the program.
// They keep the executable's name, so nothing stored moves when the program takes the
// bundle identifier as its name, and the shell's own data folder, named after the bundle
// identifier, holds only the shell's files. The HSTS list stays with the data, where
// WebKit's own default puts it.
GObjectPtr<WebKitWebContext> make_web_context(const std::string& folder_name) {
  const std::string data = (std::filesystem::path(g_get_user_data_dir()) / folder_name).string();
  const std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / folder_name).string();
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
      "hsts-cache-directory", data.c_str(), nullptr));
  return GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
}

}  // namespace

Result<App> build_app(AppConfig config, AppHooks hooks) {
  if (!is_process_main_thread()) return Error{"the application must be built on the main thread"};
  if (!config.pages) return Error{"the application has no page table"};
  if (app_built.exchange(true)) return Error{"the application has already been built"};
  // The web processes inherit this choice. Its setenv has no reader to race with: GTK has
  // started no thread yet, and the one other thread, the engine's heap scavenger that its
  // library starts while it loads, does not read the environment.
  choose_painting_engine();
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  set_gtk_thread();

  // GTK has named the program after its executable; WebKit names its folders that way.
  const char* executable_name = g_get_prgname();
  auto context = executable_name ? make_web_context(executable_name)
                                 : GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  // Desktops tie windows to the installed desktop entry, and so to its launcher and to
  // the notifications' desktop-entry hint, by program name and window class: both become
  // the bundle identifier, the entry's name. GDK reads them as each window is made, and
  // its set-up above would overwrite a class given earlier.
  if (!config.bundle_identifier.empty()) {
    g_set_prgname(config.bundle_identifier.c_str());
    gdk_set_program_class(config.bundle_identifier.c_str());
  }
  register_local_scheme(context.get(), config.pages, config.page_policy);
  if (config.early_dns_host) {
    webkit_web_context_prefetch_dns(context.get(), config.early_dns_host->c_str());
  }
  if (config.default_window_icon) {
    GObjectPtr<GdkPixbuf> icon = pixbuf_from_icon(*config.default_window_icon);
    if (icon) gtk_window_set_default_icon(icon.get());
  }

  auto app = std::make_shared<GtkApp>(std::move(config), std::move(hooks), std::move(context));
  watch_downloads(app->web_context(), app);
  if (app->hooks().menu) {
    Result<MenuBar> bar = app->hooks().menu(app);
    if (!bar) return bar.error();
    app->set_menu_bar(std::move(bar.value()));
  }
  return App(app);
}

void run_app(App app, std::function<void(const App& app, RunEvent event)> on_run_event) {
  auto gtk_app = std::dynamic_pointer_cast<GtkApp>(app);
  if (!gtk_app) fatal_stop("run_app: the application was not made by build_app");
  if (!on_gtk_thread()) fatal_stop("run_app: the event loop runs on the main thread only");
  gtk_app->set_run_handler(std::move(on_run_event));

  g_idle_add_full(G_PRIORITY_HIGH, on_first_turn, GlibPayload<FirstTurn>::hand_over({gtk_app}),
                  GlibPayload<FirstTurn>::destroy);
  gtk_main();

  mark_loop_ended();
  gtk_app->deliver_run_event(RunEvent::Exit);
  exit_process(0);
}

void exit_process(int code) {
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // _Exit skips the exit handlers where the leak checker would look: look here instead.
  __lsan_do_leak_check();
#endif
  std::_Exit(code);
}

}  // namespace quadrivia
