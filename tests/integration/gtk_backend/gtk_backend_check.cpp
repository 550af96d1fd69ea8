// Drives the GTK backend for real, under X with a window manager: a window on the
// built-in page with its page policy, init scripts and hooks, scripts with results,
// windows opened by a page, downloads, a menu shortcut, dialogs, and the end of the run.
//
//   gtk_backend_check MODE PAGES SCRIPTS SERVER
//   MODE: "full", "quit", "setup-fails" or "menu-fails"
//
// Every hook and event is printed as "event: ..."; every check as "ok: ..." or
// "FAIL: ...". The full run ends with exit status 0 only when every check passed.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app.h"
#include "platform/os.h"
#include "platform/url.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace quadrivia;

namespace {

// Command-line settings, filled once in main before the app is built; the hooks, script() and
// every check read them from here.
struct Options {
  std::string mode;
  fs::path pages;
  fs::path scripts;
  // Without a trailing slash, appending a path such as "/pagina" gives exactly the address text
  // that the expected event lines are built from.
  std::string server;  // http://127.0.0.1:PORT, no trailing "/"
};
// Global so that hooks without captures, such as the setup and menu hooks, can still read the
// mode.
Options options;

// ---- harness ---------------------------------------------------------------------

std::mutex out_mutex;
// Set during static initialisation, so every printed time counts from program start.
const auto started = std::chrono::steady_clock::now();
// Serialises output from the main thread, the driver thread and the watchdog. Milliseconds are
// printed as seconds, so 1234 ms shows as "[1.234]". std::endl flushes each line, which matters
// because std::_Exit ends the process without flushing stdio buffers.
void say(const std::string& line) {
  std::lock_guard lock(out_mutex);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  std::cout << "[" << static_cast<double>(ms.count()) / 1000.0 << "] " << line << std::endl;
}

// Atomic because checks run both in hooks on the main thread and on the driver thread.
std::atomic<int> failures{0};
// Returns the outcome so a caller can stop early, as drive does when the main window is missing.
bool expect(bool ok, const std::string& what) {
  say((ok ? "ok: " : "FAIL: ") + what);
  if (!ok) ++failures;
  return ok;
}
template <class A, class B>
bool expect_eq(const A& got, const B& want, const std::string& what) {
  std::ostringstream text;
  text << what << " (got " << got << ", want " << want << ")";
  return expect(got == want, text.str());
}

// Hooks and events as lines that the driver can wait for.
class EventLog {
 public:
  // Prints first, then appends under the lock. notify_all wakes every waiter, because different
  // waiters wait for different lines.
  void add(const std::string& line) {
    say("event: " + line);
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    changed_.notify_all();
  }
  // The predicate scans the whole log, so a line added before the wait began also counts. Lines
  // are never removed, so once a line is present it stays present. Returns false after the
  // timeout, which is 20 s unless given.
  bool wait_for(const std::string& line, std::chrono::seconds timeout = 20s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return has_locked(line); });
  }
  bool has(const std::string& line) {
    std::lock_guard lock(mutex_);
    return has_locked(line);
  }
  // Tells repeated events apart: a reload must give a second identical load line, and a failed
  // download must be reported exactly once.
  std::size_t count(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& each : lines_) n += each == line ? 1 : 0;
    return n;
  }
  // Position of the first such line, or npos.
  std::size_t index(const std::string& line) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i] == line) return i;
    }
    return std::string::npos;
  }

 private:
  // Must be called with mutex_ held. The condition-variable predicate already holds the lock, so
  // it cannot call has(), which would lock the non-recursive mutex a second time.
  bool has_locked(const std::string& line) const {
    for (const auto& each : lines_) {
      if (each == line) return true;
    }
    return false;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};
EventLog events;

// Reads the whole file as bytes; the download checks compare this text with the served content.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string script(const std::string& name) {
  std::string text = read_file(options.scripts / name);
  const std::string placeholder = "__SERVER__";
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder)) {
    text.replace(at, placeholder.size(), "'" + options.server + "'");
  }
  return text;
}

// Runs the command through the shell and collects its stdout in 512-byte pieces, ignoring the exit
// status. If the command cannot start, the result is empty. Trailing newlines and spaces are
// stripped so an X window id can be pasted straight into the next command.
std::string command_output(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// The first shown X window with exactly this title, waiting up to 10 s for it. A search
// can fail when another window vanishes meanwhile, so it is simply asked again.
std::string x_window(const std::string& title) {
  // xdotool's --name takes a regular expression, so ^ and $ make it match the exact title. head
  // -n1 keeps one id, and dropping stderr leaves a failed search as empty text.
  const std::string search =
      "xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n1";
  std::string xid;
  // Polls every 200 ms; the result is still empty if no window appeared within 10 s.
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       xid.empty() && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(200ms)) {
    xid = command_output(search);
  }
  return xid;
}

// The frame's top-left corner of a managed X window: client origin less the frame extents.
std::optional<std::pair<int, int>> x_frame_origin(const std::string& xid) {
  // xwininfo gives the client area's absolute corner, and _NET_FRAME_EXTENTS gives the frame's
  // left, right, top and bottom widths.
  std::string info = command_output("xwininfo -id " + xid);
  std::string extents = command_output("xprop -id " + xid + " _NET_FRAME_EXTENTS");
  int x = 0, y = 0, left = 0, right = 0, top = 0;
  auto ax = info.find("Absolute upper-left X:");
  auto ay = info.find("Absolute upper-left Y:");
  auto eq = extents.find("= ");
  if (ax == std::string::npos || ay == std::string::npos || eq == std::string::npos)
    return std::nullopt;
  // 22 is the length of the label "Absolute upper-left X:"; stoi skips the spaces that follow it
  // and reads the number.
  x = std::stoi(info.substr(ax + 22));
  y = std::stoi(info.substr(ay + 22));
  // right is read only to get past it to top. For example, a client at (50, 80) with extents 10,
  // 10, 30 gives a frame corner of (40, 50).
  if (std::sscanf(extents.c_str() + eq + 2, "%d, %d, %d", &left, &right, &top) != 3)
    return std::nullopt;
  return std::make_pair(x - left, y - top);
}

// Chooses the entry at this position (from 1) of the first submenu, as a user would with
// the keyboard: F10 opens the first submenu with no entry selected.
void choose_menu_entry(const std::string& xid, int position) {
  // Each Down moves one entry, so position 2 sends "F10 Down Down Return".
  std::string keys = "F10";
  for (int i = 0; i < position; ++i) keys += " Down";
  // --sync waits until the window is active, so the keys reach it. --clearmodifiers keeps held
  // modifiers from changing the keys, and the 150 ms delay gives the menu time to open.
  command_output("xdotool windowactivate --sync " + xid + " key --clearmodifiers --delay 150 " +
                 keys + " Return");
}

// Polls every 100 ms, then checks once more after the deadline, so a condition that turns true at
// the last moment still passes.
template <class F>
bool eventually(F condition, std::chrono::milliseconds timeout = 5000ms) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

// Evaluates the script and waits for its JSON text; none when no answer came.
std::optional<std::string> eval_json(const Window& window, const std::string& source) {
  // The promise is shared with the callback, so it stays alive even if this function has already
  // given up after 10 s.
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  Status posted = window->eval_script_with_callback(
      source, [answer](std::string json) { answer->set_value(std::move(json)); });
  // No answer means either the script could not be posted or the callback did not come within 10
  // s.
  if (!posted || future.wait_for(10s) != std::future_status::ready) return std::nullopt;
  // If the callback is dropped without being called, the last owner destroys the promise unset.
  // get() then throws broken_promise, which also counts as no answer.
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

// ---- the application under test -----------------------------------------------------

class FolderPages final : public PageTable {
 public:
  explicit FolderPages(fs::path folder) : folder_(std::move(folder)) {}
  // Keys must start with "/" and contain no "..". The leading "/" is dropped because
  // std::filesystem's / operator replaces the base folder when given an absolute path. For
  // example, "/index.html" reads folder_/index.html.
  std::optional<std::string> find_page(std::string_view key) const override {
    if (key.empty() || key.front() != '/' || key.find("..") != std::string_view::npos)
      return std::nullopt;
    fs::path path = folder_ / std::string(key.substr(1));
    if (!fs::is_regular_file(path)) return std::nullopt;
    return read_file(path);
  }
  // Every page gets an empty list of hash sources.
  std::vector<PolicyHashSource> page_hash_sources(std::string_view) const override { return {}; }

 private:
  fs::path folder_;
};

// Recorded in main before the app is built; hooks compare against it to prove they run on the main
// thread.
std::thread::id main_thread;
// Increased only for requests that pass the /negato check. In the checks' order, the two opened
// pages get child-1 and child-2, the denied request takes no number, and the request that is built
// and then refused gets child-3.
std::atomic<int> child_number{0};
// Started while the exit request is handled and read back during the final exit event.
std::future<bool> late_query;
// The first page request's configuration, kept past the end of its request (GTK thread).
OpenerConfiguration first_request;
// Set in main from HOME; it is both the expected download_dir and the folder where the download
// hook saves.
std::string download_folder;

// Any event that is not Started is reported as "Finished".
std::string event_name(PageLoadEvent event) {
  return event == PageLoadEvent::Started ? "Started" : "Finished";
}

WindowBuilder suite_builder(const App& app, std::string label, StartAddress start,
                            std::string title);

NewWindowAnswer on_new_window(const App& app, NewWindowRequest request) {
  // The ":geometry" suffix appears only when the page asked for a size or a position.
  events.add("new-window:" + request.address.text() +
             (request.size || request.position ? ":geometry" : ""));
  if (url_path(request.address) == "/negato")
    return NewWindowAnswer{NewWindowAnswer::Kind::Deny, nullptr};
  // Decided before a label is taken, so that the refused window still uses up a child number.
  const bool refuse_after_building = url_path(request.address) == "/costruita-poi-negata";
  std::string label = "child-" + std::to_string(++child_number);
  WindowBuilder builder =
      suite_builder(app, label, parse_url("about:blank").value(), "gtk-backend-" + label);
  // A request smaller than this is raised to it: a page that asks for 300 x 200 gets 600 x 400.
  builder.min_inner_size = LogicalSize{600, 400};
  // Not run: the opener's configuration brings the opener's scripts.
  builder.init_scripts.push_back("window.__childInit = 'si';");
  builder.opener = request.opener;
  // Keeps the first opener configuration that has a native part. Later requests do not overwrite
  // it until check_new_windows takes it with std::exchange.
  if (!first_request.native) first_request = request.opener;
  Result<Window> built = app->build_window(builder);
  // A failed build is logged and the request is denied with no window.
  if (!built) {
    events.add("new-window-failed:" + built.error().text);
    return NewWindowAnswer{NewWindowAnswer::Kind::Deny, nullptr};
  }
  // Deny with a built window: the checks expect that window to be destroyed and removed from the
  // registry.
  if (refuse_after_building) return NewWindowAnswer{NewWindowAnswer::Kind::Deny, *built};
  return NewWindowAnswer{NewWindowAnswer::Kind::Create, *built};
}

// A requested download is logged with the destination proposed by the backend, then redirected to
// salvato.txt in download_folder. Because the same name is used every time, the second download
// finds the file already there.
bool on_download(const Window& window, DownloadEvent& event) {
  if (auto* requested = std::get_if<DownloadRequested>(&event)) {
    events.add("download-requested:" + window->label() + ":" + requested->address.text() + ":" +
               requested->destination.string());
    requested->destination = fs::path(download_folder) / "salvato.txt";
    return true;
  }
  // Any event that is not DownloadRequested is read as DownloadFinished.
  const auto& finished = std::get<DownloadFinished>(event);
  // A missing final path prints "-", giving lines such as "download-finished:ADDRESS:-:failure".
  events.add("download-finished:" + finished.address.text() + ":" +
             (finished.final_path ? finished.final_path->string() : "-") + ":" +
             (finished.success ? "success" : "failure"));
  return true;
}

WindowBuilder suite_builder(const App& app, std::string label, StartAddress start,
                            std::string title) {
  // Every window of the suite gets the same hooks. The label is captured by value, so each window
  // logs under its own label.
  WindowBuilder builder = new_window_builder(label, std::move(start));
  set_window_title(builder, std::move(title));
  WebViewHooks hooks;
  hooks.navigation = [label](const Url& address) {
    events.add("navigation:" + label + ":" + address.text());
    // Refuses only addresses whose path is /vietato; check_navigation expects such a navigation
    // never to start.
    return url_path(address) != "/vietato";
  };
  // Captures the App handle by value so the hook can build child windows later.
  hooks.new_window = [app](NewWindowRequest request) {
    return on_new_window(app, std::move(request));
  };
  hooks.download = on_download;
  hooks.page_load = [](const Window& window, const Url& address, PageLoadEvent event) {
    // A wrong thread is recorded as a failed check but the load is still logged.
    if (std::this_thread::get_id() != main_thread)
      expect(false, "the page-load hook runs on the main thread");
    events.add("load:" + window->label() + ":" + event_name(event) + ":" + address.text());
  };
  register_webview_hooks(builder, std::move(hooks));
  return builder;
}

Status setup_main_window(const App& app) {
  // Expected to log 0 windows; the Ready handler checks for that exact line.
  events.add("setup:windows=" + std::to_string(app->all_windows().size()));
  WindowBuilder builder =
      suite_builder(app, "main", BuiltInPage{"index.html"}, "gtk-backend-check");
  builder.min_inner_size = LogicalSize{800, 500};
  builder.inner_size = LogicalSize{1000, 700};
  builder.position = LogicalPosition{40, 50};
  // The second init script is matched by its exact text when check_new_windows replaces it, and
  // the probe expects the two scripts to run in this order.
  add_init_script(builder, script("init_order.js"));
  add_init_script(builder, "window.__order += 'b';");
  Result<Window> built = app->build_window(builder);
  if (!built) return built.error();

  // On the main thread a posted task runs before post_to_event_loop returns.
  bool ran = false;
  Status posted = app->post_to_event_loop([&ran] { ran = true; });
  expect(posted.ok() && ran, "a task posted on the main thread runs at once");
  // The builder is reused while "main" is already taken, so this second build must be refused and
  // the first window stays.
  expect(!app->build_window(builder).ok(), "a second window with a taken label is refused");
  return ok_status();
}

Result<MenuBar> build_menu(const App& app) {
  // The exit handler expects exactly one "menu-hook:windows=0" line, so this hook must run once
  // and before any window exists.
  events.add("menu-hook:windows=" + std::to_string(app->all_windows().size()));
  if (options.mode == "menu-fails") return Error{"menu rotto"};
  MenuToolkit& toolkit = app->menu_toolkit();
  Result<Submenu> submenu = toolkit.submenu(std::nullopt, "Prova");
  // The id and the Ctrl+N accelerator are what check_shortcut_and_dialogs presses and waits for as
  // "menu:prova-voce".
  Result<MenuItem> item = toolkit.menu_item("prova-voce", "Voce di prova", true, "CmdOrCtrl+N");
  // Sized width x height x 4 bytes for a 2 x 2 icon; static, so the bytes live for the whole run.
  static const unsigned char pixels[2 * 2 * 4] = {255, 0, 0,   255, 0,   255, 0,   255,
                                                  0,   0, 255, 255, 255, 255, 255, 0};
  AboutInfo about{"Prova", "1.2.3", "Commento di prova", IconImage{2, 2, pixels}};
  Result<StandardItem> about_item =
      toolkit.standard_menu_item(StandardMenuItem::About, "Informazioni su Prova", about);
  Result<StandardItem> close_item =
      toolkit.standard_menu_item(StandardMenuItem::CloseWindow, "Chiudi", std::nullopt);
  Result<StandardItem> quit_item =
      toolkit.standard_menu_item(StandardMenuItem::Quit, "Esci", std::nullopt);
  // If the toolkit refuses any single entry, the whole menu fails.
  if (!submenu || !item || !about_item || !close_item || !quit_item)
    return Error{"toolkit refused"};
  expect(item->accelerator.has_value(), "the accelerator text is read");
  // The order matters: the checks choose entries by position with the keyboard.
  submenu->entries = {*item, *about_item, *close_item, *quit_item};
  return toolkit.menu_bar({*submenu});
}

// ---- the checks, driven from a thread of their own ----------------------------------

void check_built_in_page(const App& app, const Window& main) {
  // All later checks in this function assume the built-in page is fully loaded.
  expect(events.wait_for("load:main:Finished:quadrivia://localhost/index.html"),
         "the built-in page finishes loading");
  expect(events.has("load:main:Started:quadrivia://localhost/index.html"),
         "its load start is reported");
  expect(events.has("navigation:main:quadrivia://localhost/index.html"),
         "the navigation hook is asked about the built-in page");

  std::optional<std::string> seen = eval_json(main, script("probe.js"));
  expect(seen.has_value(), "a script's value comes back");
  const std::string probe = seen.value_or("");
  say("probe: " + probe);
  // The probe's JSON is matched as plain substrings, so each fragment depends on compact JSON text
  // with no spaces.
  expect(probe.find("\"initAt\":\"loading\"") != std::string::npos,
         "init scripts run at document start");
  expect(probe.find("\"order\":\"ab\"") != std::string::npos, "init scripts run in order");
  expect(probe.find("\"inline\":false") != std::string::npos,
         "the page policy blocks the inline script");
  expect(probe.find("\"violations\":[\"script-src") != std::string::npos,
         "the refusal is the policy's script-src");
  expect(probe.find("\"external\":true") != std::string::npos, "a same-origin script runs");
  expect(probe.find("\"secure\":true") != std::string::npos,
         "the built-in page is a secure context");
  expect(probe.find("\"host\":\"localhost\"") != std::string::npos,
         "the built-in page's host is localhost");
  expect(probe.find("\"width\":1000") != std::string::npos &&
             probe.find("\"height\":700") != std::string::npos,
         "the page's viewport is the builder's inner size");

  // value_or("?") keeps "no answer" ("?") apart from an answer with empty text ("").
  expect_eq(eval_json(main, "undefined").value_or("?"), "", "undefined gives empty text");
  expect_eq(eval_json(main, "throw new Error('x')").value_or("?"), "",
            "a throwing script gives empty text");
  expect_eq(eval_json(main, "'a' + 1").value_or("?"), "\"a1\"", "a string comes back as JSON");

  Result<PhysicalSize> inner = main->inner_size();
  if (!inner) say("inner_size error: " + inner.error().text);
  expect(inner.ok() && inner->width == 1000 && inner->height == 700,
         "inner_size is the web view's area");
  expect_eq(main->scale_factor().ok() ? main->scale_factor().value() : -1.0, 1.0, "scale factor");
  std::string xid = x_window("gtk-backend-check");
  // Polled because the window manager places the window after it is shown.
  expect(eventually([&] {
           Result<PhysicalPosition> at = main->outer_position();
           return at.ok() && at->x == 40 && at->y == 50;
         }),
         "outer_position is the frame's corner the builder asked for");
  // An independent measurement through the X tools, rather than through the backend's own report.
  std::optional<std::pair<int, int>> frame = x_frame_origin(xid);
  expect(frame && frame->first == 40 && frame->second == 50, "the X frame really is at (40, 50)");

  Result<std::vector<Monitor>> monitors = app->available_monitors();
  // These numbers describe the X screen the test is run on.
  expect(monitors.ok() && monitors->size() == 1 && monitors->front().size.width == 1920 &&
             monitors->front().size.height == 1080 && monitors->front().scale_factor == 1.0,
         "one monitor of 1920 x 1080 at scale 1");
  Result<fs::path> data = app->app_data_dir();
  // The expected path is the bundle identifier set in main, placed under $XDG_DATA_HOME.
  expect(data.ok() &&
             data->string() == std::string(std::getenv("XDG_DATA_HOME")) + "/it.quadrivia.prova",
         "app_data_dir is $XDG_DATA_HOME/bundle");
  Result<fs::path> downloads = app->download_dir();
  expect(downloads.ok() && downloads->string() == download_folder,
         "download_dir is the XDG Downloads folder");

  std::promise<bool> ran;
  Status posted =
      app->post_to_event_loop([&ran] { ran.set_value(std::this_thread::get_id() == main_thread); });
  auto ran_future = ran.get_future();
  expect(posted.ok() && ran_future.wait_for(5s) == std::future_status::ready && ran_future.get(),
         "a task posted from another thread runs on the main thread");
}

void check_navigation(const Window& main) {
  const std::string page = options.server + "/pagina";
  // The suite's script runs with the server address substituted in.
  expect(main->eval_script(script("open_suite.js")).ok(), "eval_script posts");
  expect(events.wait_for("load:main:Finished:" + page),
         "the probe succeeds and the page replaces itself");
  expect(events.has("navigation:main:" + page),
         "the navigation hook is asked about the server's page");

  (void)main->eval_script(
      "var f = document.createElement('iframe'); f.src = '/cornice'; "
      "document.body.appendChild(f);");
  // Sub-frame navigations go through the main window's hook too, so they are logged under "main".
  expect(events.wait_for("navigation:main:" + options.server + "/cornice"),
         "the navigation hook is asked about a sub-frame");

  (void)main->eval_script("location.href = '/vietato';");
  expect(events.wait_for("navigation:main:" + options.server + "/vietato"),
         "the navigation hook is asked about a refused address");
  // Gives a refused navigation time to show up as a load start, in case it would wrongly start.
  std::this_thread::sleep_for(1s);
  expect_eq(main->current_url().ok() ? main->current_url().value() : "", page + "",
            "a refused navigation leaves the page");
  expect(!events.has("load:main:Started:" + options.server + "/vietato"),
         "a refused navigation never starts");

  Url other = parse_url(options.server + "/altra").value();
  expect(main->navigate_to(other).ok(), "navigate_to posts");
  expect(events.wait_for("load:main:Finished:" + other.text()), "navigate_to loads the address");

  expect(main->reload_page().ok(), "reload_page posts");
  // Two finished loads of the same address: one from navigate_to and one from the reload.
  expect(eventually([&] { return events.count("load:main:Finished:" + other.text()) == 2; }),
         "reload_page loads the page again");
  expect(main->set_zoom(1.25).ok(), "set_zoom posts");
  // At zoom 1.25, a 1000-pixel-wide view shows 1000 / 1.25 = 800 CSS pixels. The JSON text of that
  // number is "800".
  expect(eventually([&] {
           return eval_json(main, "window.innerWidth") == std::optional<std::string>("800");
         }),
         "a zoom of 1.25 shows 800 CSS pixels in 1000");
  (void)main->set_zoom(1.0);
}

void check_new_windows(const App& app, const Window& main) {
  const std::string child_url = options.server + "/figlia";
  // String(window.open(...)) is "null" when the page gets no window, which comes back as the JSON
  // text "\"null\"".
  std::optional<std::string> opened =
      eval_json(main, "String(window.open('" + child_url +
                          "', '_blank', 'width=700,height=450,left=200,top=150'))");
  expect(opened && *opened != "\"null\"",
         "window.open without a gesture reaches the new-window hook");
  expect(events.wait_for("new-window:" + child_url),
         "the new-window hook is asked, without geometry");
  expect(events.wait_for("load:child-1:Finished:" + child_url),
         "the new window loads the address itself");
  expect(events.has("navigation:child-1:" + child_url),
         "the new window's navigation hook is asked");
  std::optional<Window> child = app->find_window("child-1");
  expect(child.has_value(), "the new window is registered under its label");
  if (!child) return;
  std::optional<std::string> seen =
      eval_json(*child,
                "[window.__childInit, window.__initAt, window.innerWidth, window.innerHeight, "
                "!!window.opener]");
  say("child: " + seen.value_or("none"));
  // The expected values: null because the child's own init script is not run; "loading" because
  // the opener's scripts ran at document start; 700 x 450 because that is the requested size; true
  // because the window has an opener. starts_with leaves the closing bracket unchecked.
  expect(seen && seen->starts_with("[null,\"loading\",700,450,true"),
         "the new window runs the opener configuration's init scripts and has the requested inner "
         "size");
  Result<PhysicalSize> inner = (*child)->inner_size();
  expect(inner.ok() && inner->width == 700 && inner->height == 450,
         "its inner_size is the requested size");
  // The opener's scripts are the new window's: a script replaced in the opener reaches the
  // new window's next document, and a build that is no longer asked for is refused.
  expect((*main).replace_init_script("window.__order += 'b';", "window.__order += 'c';").ok(),
         "an init script is replaced");
  (void)(*child)->reload_page();
  // The opener's 'a' script, followed by the replacement 'c', gives "ac". The wait is 10 s because
  // the reload has to finish first.
  expect(eventually([&] { return eval_json(*child, "window.__order") == "\"ac\""; }, 10000ms),
         "the new window's next document runs the replaced script of its opener");
  // Built on the main thread, where windows are built, with the first request's real
  // configuration: only the end of that request may refuse it.
  auto late = std::make_shared<std::promise<std::string>>();
  // Runs on the main thread. std::exchange empties first_request, so the kept configuration is
  // used once. The promise's value is either the build outcome or the note that nothing was kept.
  Status posted = app->post_to_event_loop([app, late] {
    WindowBuilder builder = suite_builder(app, "late", parse_url("about:blank").value(), "late");
    builder.opener = std::exchange(first_request, OpenerConfiguration{});
    if (!builder.opener->native) return late->set_value("no configuration was kept");
    Result<Window> built = app->build_window(std::move(builder));
    late->set_value(built.ok() ? "built" : built.error().text);
  });
  auto late_future = late->get_future();
  // "not run" stands for a failed post or no answer within 5 s. The expected value is the refusal
  // text for a request that has already ended.
  expect_eq(posted.ok() && late_future.wait_for(5s) == std::future_status::ready ? late_future.get()
                                                                                 : "not run",
            "the page's request for this window is no longer pending",
            "a window for a request that is over is not built");
  // 200, 150 are the left and top the page gave to window.open.
  expect(eventually([&] {
           Result<PhysicalPosition> at = (*child)->outer_position();
           return at.ok() && at->x == 200 && at->y == 150;
         }),
         "it is placed where the page asked");

  (void)main->eval_script("window.open('" + options.server +
                          "/piccola', '', 'width=300,height=200')");
  // Opened without a gesture check of its own; it becomes child-2 in the order of requests.
  expect(events.wait_for("load:child-2:Finished:" + options.server + "/piccola"),
         "a second new window loads");
  if (std::optional<Window> small = app->find_window("child-2")) {
    Result<PhysicalSize> size = (*small)->inner_size();
    // The page asked for 300 x 200, but min_inner_size in on_new_window raises it to 600 x 400.
    expect(size.ok() && size->width == 600 && size->height == 400,
           "a requested size never goes below the minimum");
  }

  // The relative address resolves against the page's origin; on_new_window looks only at its path.
  std::optional<std::string> denied = eval_json(main, "String(window.open('/negato'))");
  expect_eq(denied.value_or("?"), "\"null\"", "a denied window gives the page no window");
  // The denied request took no number, so child-3 must not exist yet.
  expect(!app->find_window("child-3"), "a denied window is not built");

  std::optional<std::string> refused =
      eval_json(main, "String(window.open('/costruita-poi-negata'))");
  expect_eq(refused.value_or("?"), "\"null\"", "a window built and then refused is not given");
  // This is the refused-after-building request, which took the number child-3.
  expect(events.wait_for("window:child-3:Destroyed"),
         "a window built for a request and then refused is destroyed");
  expect(!app->find_window("child-3"), "it leaves the registry");
}

void check_downloads(const Window& main) {
  const std::string address = options.server + "/scarica";
  const std::string saved = download_folder + "/salvato.txt";
  (void)main->eval_script("location.href = '/scarica';");
  // The backend proposes prova.txt inside the Downloads folder; the hook then moves it to
  // salvato.txt.
  expect(
      events.wait_for("download-requested:main:" + address + ":" + download_folder + "/prova.txt"),
      "a download is proposed in the Downloads folder under the suggested name");
  expect(events.wait_for("download-finished:" + address + ":" + saved + ":success"),
         "the download finishes where the hook put it");
  expect_eq(read_file(saved), "contenuto di prova\n", "the file holds the download");

  (void)main->eval_script("location.href = '/scarica';");
  // The second download targets the same salvato.txt, which now exists, so it finishes with
  // failure and no final path.
  expect(events.wait_for("download-finished:" + address + ":-:failure"),
         "a download onto an existing file fails, reported once");
  // Gives any duplicate failure report time to arrive before counting.
  std::this_thread::sleep_for(500ms);
  expect_eq(read_file(saved), "contenuto di prova\n", "the existing file is untouched");
  expect_eq(events.count("download-finished:" + address + ":-:failure"), 1u,
            "one report per download");

  (void)main->eval_script(
      "var a = document.createElement('a'); a.href = '/scarica?attributo'; "
      "a.download = 'x.txt'; document.body.appendChild(a); a.click();");
  // The result is ignored on purpose: how a link with a download attribute behaves is only logged
  // as a note, not checked.
  events.wait_for("download-requested:main:" + address + "?attributo:" + download_folder + "/x.txt",
                  10s);
  say(std::string("note: a link with a download attribute ") +
      (events.has("navigation:main:" + address + "?attributo") ? "asks" : "does not ask") +
      " the navigation hook");
}

void check_shortcut_and_dialogs(const App& app, const Window& main) {
  std::string xid = x_window("gtk-backend-check");
  // xdotool key sends to the focused window, so the main window is activated and its focus
  // confirmed first.
  command_output("xdotool windowactivate --sync " + xid);
  expect(eventually([&] {
           Result<bool> focused = main->is_focused();
           return focused.ok() && focused.value();
         }),
         "the activated window is focused");
  command_output("xdotool key --clearmodifiers ctrl+n");
  expect(events.wait_for("menu:prova-voce", 5s), "Ctrl+N reaches the menu item's id");

  // Position 2 is the About item.
  choose_menu_entry(xid, 2);
  expect(!x_window("Informazioni su Prova").empty(),
         "the About item opens the About panel, titled with the item's label");
  command_output("xdotool key --clearmodifiers Escape");
  expect(eventually([&] {
           return command_output("xdotool search --onlyvisible --name '^Informazioni su Prova$'")
               .empty();
         }),
         "the About panel closes");

  Status printing = main->print_page();
  // Called from the driver thread, not the main thread.
  expect(printing.ok(), "print_page posts from another thread");
  std::string print_dialog = x_window("Print");
  expect(!print_dialog.empty(), "print_page opens the print dialog");
  command_output("xdotool windowactivate --sync " + print_dialog + " key --clearmodifiers Escape");
  expect(eventually([&] {
           return command_output("xdotool search --onlyvisible --name '^Print$'").empty();
         }),
         "the print dialog closes");

  // Shows the dialog, finds its X window by title, sends the keys and waits up to 10 s for the
  // answer. The title is copied before the dialog is moved. On timeout the answer is No with the
  // label "timeout", so the checks fail instead of blocking.
  auto ask = [&](MessageDialog dialog, const std::string& keys) {
    auto answer = std::make_shared<std::promise<DialogAnswer>>();
    auto future = answer->get_future();
    const std::string title = dialog.title;
    app->show_dialog(std::move(dialog), [answer](DialogAnswer given) {
      expect(std::this_thread::get_id() == main_thread, "the answer comes on the main thread");
      answer->set_value(std::move(given));
    });
    std::string dialog_xid = x_window(title);
    command_output("xdotool windowactivate --sync " + dialog_xid + " key --clearmodifiers " + keys);
    if (future.wait_for(10s) != std::future_status::ready)
      return DialogAnswer{DialogAnswer::Kind::No, "timeout"};
    return future.get();
  };
  // With no button pair, the dialog has a single OK button.
  DialogAnswer ok = ask(MessageDialog{"Avviso", "Solo OK", std::nullopt}, "Return");
  expect(ok.kind == DialogAnswer::Kind::Ok, "Return on the OK dialog answers Ok");
  DialogAnswer cancel =
      ask(MessageDialog{"Domanda", "Due scelte", std::pair{"Primo", "Secondo"}}, "Escape");
  expect(cancel.kind == DialogAnswer::Kind::Cancel, "dismissing a dialog answers Cancel");
  DialogAnswer second =
      ask(MessageDialog{"Scelta", "Due scelte", std::pair{"Primo", "Secondo"}}, "Tab Tab Return");
  say("note: Tab Tab Return chose " + second.label);
  expect(second.kind == DialogAnswer::Kind::Custom &&
             (second.label == "Primo" || second.label == "Secondo"),
         "a custom button answers with its label");
}

void check_window_states(const App& app) {
  WindowBuilder builder = suite_builder(app, "large", parse_url(options.server + "/grande").value(),
                                        "gtk-backend-large");
  builder.maximized = true;
  // Called on the driver thread, so the build must be refused.
  expect(!app->build_window(builder).ok(), "windows are not built off the main thread");
  std::promise<bool> built;
  (void)app->post_to_event_loop([&] { built.set_value(app->build_window(builder).ok()); });
  expect(built.get_future().get(), "a maximized window is built on the main thread");
  std::optional<Window> large = app->find_window("large");
  if (!large) return;
  expect(eventually([&] {
           Result<bool> maximized = (*large)->is_maximized();
           return maximized.ok() && maximized.value();
         }),
         "a window built maximized is maximized");
  Result<bool> minimized = (*large)->is_minimized();
  expect(minimized.ok() && !minimized.value(), "and not minimized");
  // Searches with --onlyvisible while the window is still shown, then minimises it through the
  // window manager.
  command_output("xdotool windowminimize --sync " + x_window("gtk-backend-large"));
  expect(eventually([&] {
           Result<bool> now = (*large)->is_minimized();
           return now.ok() && now.value();
         }),
         "a minimized window reports it");
}

void check_end(const App& app) {
  // child-1 closes through the menu's close item, child-2 as its page asks (window.close()),
  // the other through the window manager.
  for (const std::string label : {"child-1", "child-2", "large"}) {
    std::optional<Window> child = app->find_window(label);
    if (!child) continue;
    if (label == "child-1") {
      // Position 3 is the Close item, chosen in the child's own window.
      choose_menu_entry(x_window("gtk-backend-" + label), 3);
    } else if (label == "child-2") {
      (void)(*child)->eval_script("window.close()");
    } else {
      // The search has no --onlyvisible because the large window is minimised at this point.
      // wmctrl -i takes the numeric id and asks the window manager to close the window.
      command_output("wmctrl -i -c " + command_output("xdotool search --name '^gtk-backend-" +
                                                      label + "$' 2>/dev/null | head -n1"));
    }
    expect(events.wait_for("window:" + label + ":Destroyed"),
           label + " is destroyed after its close request");
    expect(events.index("window:" + label + ":CloseRequested") <
               events.index("window:" + label + ":Destroyed"),
           "the close request comes before the destruction");
    expect(!app->find_window(label), "a destroyed window leaves the registry");
    // The handle kept from before the close still works as an object, but every call on it must
    // return an error.
    expect(!(*child)->eval_script("1").ok(), "a destroyed window refuses scripts");
    expect(!(*child)->inner_size().ok(), "a destroyed window refuses queries");
  }
  // The main window is still open here, so no exit request may have come yet.
  expect(!events.has("run:ExitRequested"), "no exit request while a window is open");
  // Closing main, the last window, is what leads to the exit request and the exit checks in
  // on_run_event.
  command_output("wmctrl -i -c " + x_window("gtk-backend-check"));
}

// The menu's Quit ends the run through the terminate path: no close request, no exit
// request, only the final exit event.
void quit_from_menu() {
  // The menu must exist and the page must be loaded before Quit is chosen at position 4.
  expect(events.wait_for("load:main:Finished:quadrivia://localhost/index.html"),
         "the built-in page finishes loading");
  choose_menu_entry(x_window("gtk-backend-check"), 4);
}

// The checks run in a fixed order: the child numbers, the download file already existing and the
// closing of windows in check_end all depend on the checks before them.
void drive(App app) {
  std::optional<Window> main = app->find_window("main");
  if (!expect(main.has_value(), "the setup hook's window exists")) return;
  // In quit mode nothing else runs; the Exit handler checks the rest.
  if (options.mode == "quit") return quit_from_menu();
  check_built_in_page(app, *main);
  check_navigation(*main);
  check_new_windows(app, *main);
  check_downloads(*main);
  check_shortcut_and_dialogs(app, *main);
  check_window_states(app);
  check_end(app);
}

void on_run_event(const App& app, RunEvent event) {
  switch (event) {
    case RunEvent::Ready:
      events.add("run:Ready");
      // The setup hook logs the window count it saw, so this proves it ran, and ran with no
      // windows yet.
      expect(events.has("setup:windows=0"), "the setup hook ran before the ready event");
      // Detached so this handler returns and the event loop keeps running; the driver's blocking
      // waits rely on the loop processing their work.
      std::thread(drive, app).detach();
      return;
    case RunEvent::ExitRequested:
      events.add("run:ExitRequested");
      expect(app->all_windows().empty(), "the exit request comes once no window is left");
      // A worker's query queued now cannot run before the loop ends (this handler holds
      // the main thread until it is queued): the end must answer it.
      late_query = std::async(std::launch::async, [app] { return app->available_monitors().ok(); });
      // Holds the main thread so the async query reaches the app's queue while the loop is still
      // inside this handler.
      std::this_thread::sleep_for(300ms);
      return;
    case RunEvent::Exit:
      events.add("run:Exit");
      // In quit mode none of the close or exit-request events may appear.
      if (options.mode == "quit") {
        expect(!events.has("run:ExitRequested") && !events.has("window:main:CloseRequested") &&
                   !events.has("window:main:Destroyed"),
               "Quit raises no close request, no destruction and no exit request");
      } else {
        // If either line is missing, its position is npos and the check fails.
        expect(events.index("window:main:Destroyed") < events.index("run:ExitRequested"),
               "the exit request follows the last window's destruction");
      }
      expect_eq(events.count("menu-hook:windows=0"), 1u,
                "the menu hook ran once, before any window");
      // Valid only if the exit request was handled; in quit mode no query was started.
      if (late_query.valid()) {
        expect(late_query.wait_for(5s) == std::future_status::ready && !late_query.get(),
               "a query queued as the loop ends is answered with an error, not left waiting");
      }
      say(failures == 0 ? "all checks passed" : std::to_string(failures.load()) + " checks failed");
      // _Exit ends the process at once with status 1, skipping the rest of the shutdown. With no
      // failures, the handler returns and the run ends normally.
      if (failures != 0) std::_Exit(1);
      return;
    case RunEvent::Other:
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exit statuses: 2 for wrong usage, 4 if the app cannot be built, 3 from the watchdog, 1 when
  // any check failed.
  if (argc != 5) {
    std::cerr << "usage: gtk_backend_check MODE PAGES SCRIPTS SERVER\n";
    return 2;
  }
  options = Options{argv[1], argv[2], argv[3], argv[4]};
  main_thread = std::this_thread::get_id();
  const char* home = std::getenv("HOME");
  // If HOME is unset, the folder is a path that should not exist, so the download checks fail
  // instead of reading a null pointer.
  download_folder = std::string(home != nullptr ? home : "/nonexistent") + "/Scaricati";
  // A watchdog, so a hang fails the test instead of waiting for CTest's timeout.
  std::thread([] {
    // Sleeps 150 s; if the process is still running then, it prints the failure and ends with
    // status 3.
    std::this_thread::sleep_for(150s);
    say("FAIL: the run did not end within 150 s");
    std::_Exit(3);
  }).detach();

  AppConfig config;
  config.product_name = "Prova";
  config.bundle_identifier = "it.quadrivia.prova";
  config.page_policy =
      "default-src 'self'; script-src 'self'; connect-src 'self' " + options.server;
  config.pages = std::make_shared<FolderPages>(options.pages);

  AppHooks hooks;
  hooks.menu = build_menu;
  // A wrong thread is recorded as a failed check, but the event is still logged for the Ctrl+N
  // check.
  hooks.menu_event = [](const App&, std::string id) {
    if (std::this_thread::get_id() != main_thread)
      expect(false, "menu events come on the main thread");
    events.add("menu:" + id);
  };
  hooks.setup = [](const App& app) -> Status {
    // Returns an error before any window is built.
    if (options.mode == "setup-fails") return Error{"setup rotto"};
    return setup_main_window(app);
  };
  hooks.window_event = [](const Window& window, WindowEvent event) {
    // Every window event other than CloseRequested and Destroyed is logged as "Other".
    events.add("window:" + window->label() + ":" +
               (event == WindowEvent::CloseRequested ? "CloseRequested"
                : event == WindowEvent::Destroyed    ? "Destroyed"
                                                     : "Other"));
  };

  Result<App> app = build_app(std::move(config), std::move(hooks));
  if (!app) {
    say("build failed: " + app.error().text);
    return 4;
  }
  // Blocks until the event loop ends; main then returns 0 by falling off its end.
  run_app(*app, on_run_event);
}
