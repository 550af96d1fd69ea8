#include "platform/gtk/downloads.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/signal.h"
#include "platform/os.h"

namespace quadrivia {

namespace {

// What an accepted download reports once, when it ends: "failed" (if it comes) sets the
// flag, "finished" always follows and reports.
struct Accepted {
  std::shared_ptr<GtkWindowHandle> window;
  Url address;
  std::filesystem::path destination;  // as the hook chose it
  bool failed = false;
};

std::optional<std::filesystem::path> final_path(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  if (destination == nullptr) return std::nullopt;
  GCharPtr path(g_filename_from_uri(destination, nullptr, nullptr));
  if (!path) return std::nullopt;
  return std::filesystem::path(path.get());
}

// Creates the destination, empty, if no file has that name. The engine, refused an
// existing file, deletes it while cleaning up the failed download; so the name is
// claimed here, atomically, and only a file of our own is ever handed over.
bool claim_destination(const std::filesystem::path& destination) {
  auto file = GObjectPtr<GFile>::adopt(g_file_new_for_path(destination.c_str()));
  GErrorPtr error;
  auto stream = GObjectPtr<GFileOutputStream>::adopt(
      g_file_create(file.get(), G_FILE_CREATE_NONE, nullptr, GErrorOut(error)));
  return static_cast<bool>(stream);
}

void report_when_done(WebKitDownload* download, std::shared_ptr<Accepted> accepted) {
  connect_signal<void, WebKitDownload*, GError*>(
      download, "failed", [accepted](WebKitDownload*, GError*) { accepted->failed = true; });
  connect_signal<void, WebKitDownload*>(download, "finished", [accepted](WebKitDownload* self) {
    const auto& hook = accepted->window->hooks().download;
    if (!hook) return;
    DownloadEvent event = DownloadFinished{.address = accepted->address,
                                           .final_path = final_path(self),
                                           .success = !accepted->failed,
                                           .destination = accepted->destination};
    hook(accepted->window, event);
  });
}

// Answers "decide-destination": the hook accepts into a destination or refuses. A
// download no hook can be asked about is refused.
gboolean decide_destination(const std::weak_ptr<GtkApp>& weak_app, WebKitDownload* download,
                            const char* suggested_name) {
  auto app = weak_app.lock();
  std::shared_ptr<GtkWindowHandle> window;
  if (app) window = app->window_of_view(webkit_download_get_web_view(download));
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  Result<Url> address = uri != nullptr ? parse_url(uri) : Result<Url>(Error{"no address"});
  if (!window || !window->hooks().download || !address) {
    webkit_download_cancel(download);
    return TRUE;
  }

  const std::filesystem::path name(suggested_name != nullptr ? suggested_name : "");
  Result<std::filesystem::path> folder = app->download_dir();
  DownloadEvent event =
      DownloadRequested{.address = *address, .destination = folder ? *folder / name : name};
  if (!window->hooks().download(window, event)) {
    webkit_download_cancel(download);
    return TRUE;
  }

  // From here the hook expects to hear how the download ended, also when it cannot start.
  const auto& destination = std::get<DownloadRequested>(event).destination;
  report_when_done(download, std::make_shared<Accepted>(
                                 Accepted{window, std::move(*address), destination, false}));
  GCharPtr destination_uri(g_filename_to_uri(destination.c_str(), nullptr, nullptr));
  if (!destination_uri || !claim_destination(destination)) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // Overwriting replaces only the empty file claimed above.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, destination_uri.get());
  return TRUE;
}

}  // namespace

Result<std::filesystem::path> resolve_download_dir() {
  std::filesystem::path folder;
  if (const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    folder = named;
  } else {
    const char* home = g_get_home_dir();
    if (home == nullptr || *home == '\0') return Error{"no home folder"};
    folder = std::filesystem::path(home) / "Downloads";
  }
  // The folder is taken to exist, as on the desktops the shell comes from; a path that
  // is there but no folder is left as it is, and the downloads into it fail.
  if (!path_exists(folder)) {
    if (Status created = create_dir_all(folder); !created) return created.error();
  }
  return folder;
}

void watch_downloads(WebKitWebContext* context, std::weak_ptr<GtkApp> app) {
  connect_signal<void, WebKitWebContext*, WebKitDownload*>(
      context, "download-started", [app](WebKitWebContext*, WebKitDownload* download) {
        connect_signal<gboolean, WebKitDownload*, const char*>(
            download, "decide-destination", [app](WebKitDownload* self, const char* suggested) {
              return decide_destination(app, self, suggested);
            });
      });
}

}  // namespace quadrivia
