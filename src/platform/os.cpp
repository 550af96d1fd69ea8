#include "platform/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <system_error>
#include <utility>

#include "platform/os_detail.h"
#include "platform/text.h"

extern char** environ;

namespace quadrivia {

namespace {

Error system_error(int code) { return Error{std::system_category().message(code)}; }

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close_now(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closing can report a late write error, so callers that write check it.
  int close_now() {
    if (fd_ < 0) return 0;
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

Status write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok_status();
}

// Linux keeps at most 15 bytes of a thread's name; cut at a character boundary.
std::string kernel_thread_name(std::string_view name) {
  constexpr std::size_t kMax = 15;
  if (name.size() <= kMax) return std::string(name);
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut));
}

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* thread_trampoline(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  if (!start->name.empty()) pthread_setname_np(pthread_self(), start->name.c_str());
  start->body();
  return nullptr;
}

// One owner for the POSIX objects that are made by an init call and must be destroyed
// only when that call succeeded.
template <typename T, auto Init, auto Destroy>
class PosixObject {
 public:
  PosixObject() { status_ = Init(&object_); }
  PosixObject(const PosixObject&) = delete;
  PosixObject& operator=(const PosixObject&) = delete;
  ~PosixObject() {
    if (status_ == 0) Destroy(&object_);
  }
  int status() const { return status_; }
  T* get() { return &object_; }

 private:
  T object_{};
  int status_ = 0;
};

using ThreadAttributes = PosixObject<pthread_attr_t, pthread_attr_init, pthread_attr_destroy>;
using SpawnAttributes =
    PosixObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;
using SpawnFileActions = PosixObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                     posix_spawn_file_actions_destroy>;

std::string temporary_prefix(const std::filesystem::path& path) {
  return "." + path.filename().string() + ".tmp-";
}

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string name = temporary_prefix(path) + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + "-" +
                     std::to_string(generator() & 0xFFFFFFFFu);
  return path.parent_path() / name;
}

// The process that made a temporary, when the name has exactly the shape that
// temporary_sibling gives ("<prefix><pid>-<counter>-<random>"); none for any other name.
std::optional<pid_t> temporary_owner(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  const std::size_t first = name.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = name.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // Each run as temporary_sibling writes it, and no wider than the value it was made from.
  const auto run = [](std::string_view text, std::uint64_t max) {
    const std::optional<std::uint64_t> value = parse_decimal(text);
    return value && *value <= max ? value : std::nullopt;
  };
  const auto pid = run(name.substr(0, first), std::numeric_limits<pid_t>::max());
  const auto counter =
      run(name.substr(first + 1, second - first - 1), std::numeric_limits<unsigned>::max());
  const auto random = run(name.substr(second + 1), 0xFFFFFFFFu);
  if (!pid || *pid == 0 || !counter || !random) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

bool process_is_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// A save takes far less than this from its temporary's creation to its rename.
constexpr std::chrono::seconds STALE_TEMPORARY_AGE = std::chrono::hours(1);

bool modified_before(const struct stat& info, std::chrono::seconds age) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return info.st_mtim.tv_sec < now.tv_sec - static_cast<time_t>(age.count());
}

// A save cut short by a crash or a kill leaves its temporary behind; each save removes
// such leftovers, so they never pile up. Only a regular file of the temporaries' exact
// shape is taken, never a link, a folder or a file of the user's. A live process's
// temporary may belong to a save in progress, and so may a recent one of a process that
// is not running here: on a home shared by two machines or two pid namespaces, its pid
// names another process. Hence the age as well.
void remove_stale_temporaries(const std::filesystem::path& folder,
                              const std::filesystem::path& path, os_detail::FolderWalk walk) {
  const std::string prefix = temporary_prefix(path);
  // A folder that cannot be read, or stops being readable midway, only ends the sweep
  // early: the save has already succeeded, and a later one sweeps what is left.
  (void)walk(folder, [&](std::string_view name) {
    const std::optional<pid_t> owner = temporary_owner(name, prefix);
    if (!owner || process_is_alive(*owner)) return;
    const std::filesystem::path entry = folder / name;
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (!modified_before(info, STALE_TEMPORARY_AGE)) return;
    ::unlink(entry.c_str());
  });
}

struct CloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};
using FolderHandle = std::unique_ptr<DIR, CloseFolder>;

}  // namespace

// ---- clock -----------------------------------------------------------------

Instant monotonic_now() { return std::chrono::steady_clock::now(); }

std::optional<Duration> elapsed_between(Instant earlier, Instant later) {
  if (later < earlier) return std::nullopt;
  return std::chrono::duration_cast<Duration>(later - earlier);
}

void sleep_for(Duration duration) {
  if (duration <= Duration::zero()) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  timespec remaining{};
  remaining.tv_sec = static_cast<time_t>(seconds.count());
  remaining.tv_nsec = static_cast<long>((duration - seconds).count());
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// ---- threads ---------------------------------------------------------------

Status spawn_raw_thread(std::string_view name, std::size_t stack_size, std::function<void()> body,
                        bool detached, unsigned long* handle_out) {
  ThreadAttributes attributes;
  if (attributes.status() != 0) return system_error(attributes.status());
  if (stack_size != 0) {
    if (int rc = pthread_attr_setstacksize(attributes.get(), stack_size); rc != 0) {
      return system_error(rc);
    }
  }
  if (detached) {
    if (int rc = pthread_attr_setdetachstate(attributes.get(), PTHREAD_CREATE_DETACHED); rc != 0) {
      return system_error(rc);
    }
  }
  auto start =
      std::make_unique<ThreadStart>(ThreadStart{kernel_thread_name(name), std::move(body)});
  pthread_t thread{};
  if (int rc = pthread_create(&thread, attributes.get(), thread_trampoline, start.get()); rc != 0) {
    return system_error(rc);
  }
  start.release();  // the new thread owns it now
  if (handle_out != nullptr) *handle_out = static_cast<unsigned long>(thread);
  return ok_status();
}

void join_raw_thread(unsigned long handle) {
  pthread_join(static_cast<pthread_t>(handle), nullptr);
}

void spawn_detached(std::function<void()> body) {
  unsigned long handle = 0;
  Status started = spawn_raw_thread({}, 0, std::move(body), true, &handle);
  if (!started) fatal_stop("failed to spawn thread: " + started.error().text);
}

// ---- diagnostics -----------------------------------------------------------

void eprint_line(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  // Nothing useful can be done when standard error itself fails.
  (void)write_all(STDERR_FILENO, line);
}

void fatal_stop(std::string_view text) {
  eprint_line(text);
  std::abort();
}

// ---- files and paths -------------------------------------------------------

Result<std::string> read_text_file(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return system_error(errno);
  std::string content;
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  if (!is_valid_utf8(content)) return Error{"stream did not contain valid UTF-8"};
  return content;
}

Status os_detail::walk_folder(const std::filesystem::path& folder,
                              const std::function<void(std::string_view name)>& visit) {
  FolderHandle handle(::opendir(folder.c_str()));
  if (!handle) return system_error(errno);
  for (;;) {
    errno = 0;  // readdir tells the end from an error only through errno
    const dirent* entry = ::readdir(handle.get());
    if (entry == nullptr) return errno == 0 ? ok_status() : system_error(errno);
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(name);
  }
}

Status write_file(const std::filesystem::path& path, std::string_view content) {
  return os_detail::write_file_walking(path, content, os_detail::walk_folder);
}

Status os_detail::write_file_walking(const std::filesystem::path& path, std::string_view content,
                                     FolderWalk walk) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::path temporary;
  int raw_fd = -1;
  // Mode 0666 under O_CREAT lets the kernel apply the umask, as for any new file.
  for (int attempt = 0; attempt < 100 && raw_fd < 0; ++attempt) {
    temporary = temporary_sibling(path);
    raw_fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw_fd < 0 && errno != EEXIST) return system_error(errno);
  }
  if (raw_fd < 0) return system_error(EEXIST);
  FileDescriptor fd(raw_fd);

  auto fail = [&](int code) -> Status {
    fd.close_now();
    ::unlink(temporary.c_str());
    return system_error(code);
  };

  if (Status written = write_all(fd.get(), content); !written) {
    fd.close_now();
    ::unlink(temporary.c_str());
    return written;
  }
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (fd.close_now() != 0) return fail(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);

  // Once renamed, the new content is the file: the save has succeeded. Syncing the
  // folder only makes the rename survive a power cut sooner; some file systems cannot.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) (void)::fsync(dir.get());
  remove_stale_temporaries(folder, path, walk);
  return ok_status();
}

Status create_dir_all(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return Error{error.message()};
  return ok_status();
}

Status write_file_making_folder(const std::filesystem::path& path, std::string_view content) {
  if (path.has_parent_path()) {
    if (Status made = create_dir_all(path.parent_path()); !made) return made;
  }
  return write_file(path, content);
}

bool path_exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// ---- processes -------------------------------------------------------------

Result<Child> spawn_process(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The child starts clean of this process's state: every signal at its default
  // disposition (libraries here ignore SIGPIPE), none blocked, and no descriptor but
  // the standard streams, whatever was left without close-on-exec.
  SpawnAttributes attributes;
  SpawnFileActions actions;
  if (attributes.status() != 0) return system_error(attributes.status());
  if (actions.status() != 0) return system_error(actions.status());
  sigset_t all_signals;
  sigset_t no_signals;
  sigfillset(&all_signals);
  sigemptyset(&no_signals);
  if (int rc = posix_spawnattr_setsigdefault(attributes.get(), &all_signals); rc != 0) {
    return system_error(rc);
  }
  if (int rc = posix_spawnattr_setsigmask(attributes.get(), &no_signals); rc != 0) {
    return system_error(rc);
  }
  if (int rc = posix_spawnattr_setflags(attributes.get(),
                                        POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
      rc != 0) {
    return system_error(rc);
  }
  if (int rc = posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
      rc != 0) {
    return system_error(rc);
  }

  pid_t pid = -1;
  int rc =
      ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  if (rc != 0) return system_error(rc);
  return Child{pid};
}

Result<int> wait_child(Child child) {
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child.pid, &status, 0);
    if (done == child.pid) return status;
    if (done < 0 && errno == EINTR) continue;
    return system_error(errno);
  }
}

}  // namespace quadrivia
