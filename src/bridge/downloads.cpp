/*
 * Answers both kinds of download event: a request is accepted only from a same-origin address and
 * goes into the application's Downloads folder under a reserved, cleaned, free name. A finished
 * download releases that reservation and is announced through dispatch_notification, so permission
 * and rate limit still apply.
 */
#include "bridge/downloads.h"

#include <optional>
#include <string>

#include "bridge/code_points.h"
#include "bridge/download_naming.h"
#include "bridge/download_reservations.h"
#include "bridge/notification_delivery.h"
#include "bridge/url_class.h"
#include "platform/os.h"

namespace quadrivia {

namespace {

// The last component as text, with bytes that are not UTF-8 replaced.
std::optional<std::string> last_component(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  if (name.empty()) return std::nullopt;
  return lossy_utf8(name.native());
}

bool accept_download(const Url& base_url, const Window& window, DownloadRequested& requested) {
  if (classify_url(requested.address, base_url) != UrlClass::SameOrigin) {
    eprint_line("[guscio] scaricamento rifiutato: non viene dalla suite");
    return false;
  }
  const App app = window->app();
  Result<std::filesystem::path> folder =
      app ? app->download_dir() : Result<std::filesystem::path>(Error{"no application"});
  if (!folder) {
    eprint_line("[guscio] scaricamento rifiutato: non trovo la cartella Download");
    return false;
  }
  const std::filesystem::path& downloads = *folder;
  // Only the last component of the proposed destination is kept; an empty one becomes "", which
  // clean_file_name turns into "download".
  const std::string proposed = last_component(requested.destination).value_or("");
  // The proposed folder is never used: whatever the page named, the file lands here.
  requested.destination = download_reservations().reserve([&](const NameTaken& taken) {
    // Both steps test against reserved paths as well as the disk, so "report (2).pdf" loses its
    // number only when "report.pdf" is already taken or reserved.
    const std::string name = clean_file_name(strip_copy_number(downloads, proposed, taken));
    return unique_download_path(downloads, name, taken);
  });
  return true;
}

void announce_finished(const Window& window, const DownloadFinished& finished) {
  // The chosen name is free again however the download ended, also when no file came.
  if (finished.destination) download_reservations().release(*finished.destination);
  // Both paths are released, since either may be the one reserved; erasing a path that is not held
  // changes nothing.
  if (finished.final_path) download_reservations().release(*finished.final_path);
  if (!finished.success) eprint_line("[guscio] scaricamento non riuscito");

  std::optional<std::string> name;
  if (finished.final_path) name = last_component(*finished.final_path);

  std::string title;
  std::string body;
  if (finished.success) {
    title = "Scaricamento completato";
    body =
        name ? "«" + *name + "» è nella cartella Download." : "Il file è nella cartella Download.";
  } else {
    title = "Scaricamento non riuscito";
    body = name ? "«" + *name + "» non è arrivato. Riprova dalla suite."
                : "Il file non è arrivato. Riprova dalla suite.";
  }
  if (const App app = window->app()) dispatch_notification(app, std::move(title), std::move(body));
}

}  // namespace

bool handle_download(const Url& base_url, const Window& window, DownloadEvent& event) {
  if (auto* requested = std::get_if<DownloadRequested>(&event)) {
    return accept_download(base_url, window, *requested);
  }
  announce_finished(window, std::get<DownloadFinished>(event));
  return true;
}

}  // namespace quadrivia
