// The application framework as the shell's logic sees it: the application, its windows
// (each holding one web view), window builders, web-view hooks, dialogs and run events.
// src/platform/gtk/ implements it on GTK 3 + WebKitGTK; tests/fake/ records it.
//
// Threads: every operation of AppHandle and WindowHandle may be called from any thread.
// On the main thread it is carried out at once; from another thread it travels to the
// main thread as a message, and queries wait there for their answer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/menu.h"
#include "platform/page_table.h"
#include "platform/result.h"
#include "platform/url.h"
#include "platform/version.h"

namespace quadrivia {

class AppHandle;
class WindowHandle;
// Handles are reference counted; copying one is clone_handle.
using App = std::shared_ptr<AppHandle>;
using Window = std::shared_ptr<WindowHandle>;

// ---- geometry ------------------------------------------------------------
struct LogicalSize {
  double width = 0;
  double height = 0;
};
struct LogicalPosition {
  double x = 0;
  double y = 0;
};
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
// Physical pixels = logical x scale factor.
struct Monitor {
  PhysicalSize size;
  PhysicalPosition position;
  double scale_factor = 1.0;
};

// ---- web-view hooks ------------------------------------------------------
enum class PageLoadEvent { Started, Finished };

struct DownloadRequested {
  Url address;
  std::filesystem::path destination;  // proposed by the web view; the hook may change it
};
struct DownloadFinished {
  Url address;
  std::optional<std::filesystem::path> final_path;
  bool success = false;
  // The destination the hook chose when it accepted, whether or not a file came of it.
  std::optional<std::filesystem::path> destination;
};
using DownloadEvent = std::variant<DownloadRequested, DownloadFinished>;

// What the backend keeps of the web view that asked for a window; only the backend (or a
// test's fake) defines it.
class NativeOpener;

// The web-view configuration that the engine prepared for a window a page asked for.
// Opaque to the logic. On GTK the new window's documents get their opener's init scripts
// and settings, not its builder's: the engine shares the opener's content with it.
struct OpenerConfiguration {
  std::shared_ptr<NativeOpener> native;
};

// On GTK the engine tells the size and position the page asked for only after the
// window exists: size and position are then none here, and the window built with this
// request's opener takes them itself before it is first shown (inner size in logical
// pixels, never below the builder's minimum; the frame's corner).
struct NewWindowRequest {
  Url address;
  std::optional<LogicalSize> size;
  std::optional<LogicalPosition> position;
  OpenerConfiguration opener;
};

struct NewWindowAnswer {
  enum class Kind { Create, Deny, Allow };
  Kind kind = Kind::Deny;
  Window window;  // set for Create
};

struct WebViewHooks {
  // Asked before every navigation, sub-frames included; true allows it. Not asked for
  // addresses that do not parse, nor for navigations carried out as downloads.
  std::function<bool(const Url& address)> navigation;
  std::function<NewWindowAnswer(NewWindowRequest request)> new_window;
  // Requested: true accepts into event.destination; Finished: the answer is ignored.
  std::function<bool(const Window& window, DownloadEvent& event)> download;
  std::function<void(const Window& window, const Url& address, PageLoadEvent event)> page_load;
};

// ---- window builder ------------------------------------------------------
// A page built into the program, served from the page table: "index.html".
struct BuiltInPage {
  std::string name;
};
using StartAddress = std::variant<BuiltInPage, Url>;

struct WindowBuilder {
  std::string label;
  StartAddress start;
  std::string title;
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> inner_size;
  std::optional<LogicalPosition> position;  // the frame's top-left corner
  bool maximized = false;
  bool centered = false;
  bool drag_drop_to_page = false;
  std::vector<std::string> init_scripts;  // main frame only, at document start, in order
  WebViewHooks hooks;
  std::optional<OpenerConfiguration> opener;
};

WindowBuilder new_window_builder(std::string label, StartAddress start);
void set_window_title(WindowBuilder& builder, std::string title);
void add_init_script(WindowBuilder& builder, std::string script);
void register_webview_hooks(WindowBuilder& builder, WebViewHooks hooks);
void use_opener_configuration(WindowBuilder& builder, OpenerConfiguration opener);
void leave_drag_drop_to_page(WindowBuilder& builder);

// ---- dialogs -------------------------------------------------------------
struct MessageDialog {
  std::string title;
  std::string text;
  // Two buttons with these labels, in this order; none gives one OK button.
  std::optional<std::pair<std::string, std::string>> custom_buttons;
};

struct DialogAnswer {
  enum class Kind { Ok, Cancel, Yes, No, Custom };
  Kind kind = Kind::Cancel;
  std::string label;  // the custom button's label
};

// ---- events --------------------------------------------------------------
enum class WindowEvent { CloseRequested, Destroyed, Other };
enum class RunEvent { Ready, ExitRequested, Exit, Other };

// ---- handles -------------------------------------------------------------
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;

  virtual const std::string& label() const = 0;
  virtual App app() const = 0;

  virtual Result<bool> is_focused() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<double> scale_factor() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> inner_size() = 0;

  // The web view. Each gives success once the request is posted.
  virtual Status eval_script(std::string script) = 0;
  // The callback gets the completion value as JSON text (empty when the script gave no
  // value or threw), on the main thread, at most once.
  virtual Status eval_script_with_callback(std::string script,
                                           std::function<void(std::string json)> callback) = 0;
  virtual Status navigate_to(const Url& address) = 0;
  virtual Status reload_page() = 0;
  virtual Status set_zoom(double factor) = 0;
  virtual Result<std::string> current_url() = 0;
  virtual Status print_page() = 0;

  // Replaces, for the documents the web view loads from now on, each of its init scripts
  // equal to current with replacement; the page shown now keeps what it started with. A
  // window that a page opened shares its opener's scripts on GTK, so this reaches both.
  virtual Status replace_init_script(std::string current, std::string replacement) = 0;
};

struct AppConfig {
  std::string product_name;
  std::string bundle_identifier;
  std::optional<std::string> page_policy;  // sent with the built-in HTML pages
  std::shared_ptr<const PageTable> pages;
  std::optional<IconImage> default_window_icon;
  Version version;
  // Looked up while the start page loads, so that its first request does not wait for DNS.
  std::optional<std::string> early_dns_host;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual const AppConfig& config() const = 0;

  // A snapshot of the open windows by label.
  virtual std::map<std::string, Window> all_windows() = 0;
  virtual std::optional<Window> find_window(std::string_view label) = 0;

  // The per-user application data directory ($XDG_DATA_HOME joined with the bundle
  // identifier) and the user's Downloads folder.
  virtual Result<std::filesystem::path> app_data_dir() = 0;
  virtual Result<std::filesystem::path> download_dir() = 0;

  virtual Result<std::vector<Monitor>> available_monitors() = 0;

  // Creates the window and its web view. Main thread only.
  virtual Result<Window> build_window(WindowBuilder builder) = 0;

  // Shows the dialog on the main thread, attached to no window, and calls on_answer there
  // once the user has answered. Returns at once; nothing waits for the user.
  virtual void show_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) = 0;

  virtual MenuToolkit& menu_toolkit() = 0;

  // Runs the task on the main thread: at once when called there, else queued.
  virtual Status post_to_event_loop(std::function<void()> task) = 0;
};

struct AppHooks {
  // Called once during build_app, before any window exists.
  std::function<Result<MenuBar>(const App& app)> menu;
  std::function<void(const App& app, std::string id)> menu_event;
  // Called once at the loop's first turn.
  std::function<Status(const App& app)> setup;
  std::function<void(const Window& window, WindowEvent event)> window_event;
};

// Builds the application on the calling (main) thread: event loop, services, then the
// menu from the menu hook.
Result<App> build_app(AppConfig config, AppHooks hooks);

// Runs the event loop until the last window is gone and the exit request goes through,
// then ends the process with the loop's exit code.
[[noreturn]] void run_app(App app, std::function<void(const App& app, RunEvent event)> on_run_event);

}  // namespace quadrivia
