/*
 * Tests for the platform layer. Atomic file saves are checked for final content, mode, behaviour
 * under a concurrent reader, sweeping of stale temporaries and reporting of failures. Strict UTF-8
 * file reading, directory creation and link-following existence checks are covered too. Process
 * spawning is tested for exact argument passing, no PATH lookup and a clean inherited state.
 * Thread spawning is tested for stack size and name, the monotonic clock and an interrupted sleep
 * are checked, and so are whole-line stderr output and the fatal stop. Tests that change
 * process-wide state (umask, signal handlers and masks, stderr, environment) restore it
 * themselves.
 */
#include "platform/os.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "platform/os_detail.h"
#include "unit/startup/temp_dir.h"

namespace quadrivia {
namespace {

using namespace std::chrono_literals;
using test::slurp;
using test::spit;
using test::TempDir;

// Lists entry names only, so a stray temporary left beside the target shows up as an extra name.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// ---- write_file ------------------------------------------------------------

TEST(WriteFile, ReplacesContentAndLeavesOnlyTheTarget) {
  TempDir dir;
  const auto target = dir / "finestra.txt";
  spit(target, "a much longer previous content that must not survive\n");

  // The second content is shorter than the first, so a left-over tail of the old file would be
  // caught.
  ASSERT_TRUE(write_file(target, "1 2 3 4 0\n"));
  EXPECT_EQ(slurp(target), "1 2 3 4 0\n");
  ASSERT_TRUE(write_file(target, ""));
  EXPECT_EQ(slurp(target), "");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"finestra.txt"});
}

TEST(WriteFile, NewFileGetsTheUsualModeUnderTheUmask) {
  TempDir dir;
  // umask is process-wide, so it is restored right after the save, before any assertion can return
  // early.
  const mode_t previous = umask(027);
  Status written = write_file(dir / "notifiche.txt", "si\n");
  umask(previous);
  ASSERT_TRUE(written);

  struct stat info {};
  ASSERT_EQ(stat((dir / "notifiche.txt").c_str(), &info), 0);
  // The usual 0666 less a 027 umask gives 0640.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A reader running beside the writer only ever sees a whole old or a whole new file.
TEST(WriteFile, ConcurrentReaderNeverSeesAPartialFile) {
  TempDir dir;
  const auto target = dir / "data.txt";
  // Each version is 512 KiB, large enough that a write done in place would be seen half done.
  const std::string first(512 * 1024, 'a');
  const std::string second(512 * 1024, 'b');
  ASSERT_TRUE(write_file(target, first));

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::string seen = slurp(target);
      if (seen != first && seen != second) torn.fetch_add(1);
    }
  });
  // Forty saves alternate the content. The first save writes "second", so every save changes the
  // file.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(write_file(target, i % 2 == 0 ? second : first));
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  // No temporary may remain after all the saves.
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
}

// Forks a child that exits at once and reaps it, so the returned pid names a process that has
// ended. A failed fork returns -1, which callers check.
pid_t ended_process() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return pid;
}

// Sets the entry's modification time (a link's own, not its target's) to age ago.
void backdate(const std::filesystem::path& path, std::chrono::minutes age) {
  timespec times[2] = {};
  clock_gettime(CLOCK_REALTIME, &times[0]);
  // Both the access and modification times are set to now minus age.
  times[0].tv_sec -= std::chrono::duration_cast<std::chrono::seconds>(age).count();
  times[1] = times[0];
  // AT_SYMLINK_NOFOLLOW dates the link itself, so a link leftover is aged without touching
  // "documento.txt".
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

enum class Kind { File, Link, Folder };

// One row of the sweep table: a label for messages, the entry's name, its kind and age, and
// whether the next save must remove it.
struct Leftover {
  const char* what;
  std::string name;
  Kind kind;
  std::chrono::minutes age;
  bool removed;
};

void make_leftover(const TempDir& dir, const Leftover& leftover) {
  const auto path = dir / leftover.name;
  switch (leftover.kind) {
    case Kind::File:
      spit(path, "1 2 3");
      break;
    case Kind::Link:
      // The link points at an existing file, so only the link's own type can keep it from being
      // swept.
      std::filesystem::create_symlink("documento.txt", path);
      break;
    case Kind::Folder:
      std::filesystem::create_directory(path);
      break;
  }
  backdate(path, leftover.age);
}

bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link counts as present even if its target would
  // not. The error code keeps a missing entry from throwing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A save that was cut short (a kill between writing and renaming) leaves its temporary;
// a later save removes it once it is old and its process has ended. Anything else that
// looks like one stays: it may be another instance's save in progress, or the user's.
TEST(WriteFile, NextSaveRemovesOnlyOldTemporariesOfEndedProcesses) {
  TempDir dir;
  const auto target = dir / "finestra.txt";
  const pid_t ended = ended_process();
  ASSERT_GT(ended, 0);
  const std::string dead = std::to_string(ended);
  // The parent of the test process is still running, so this pid names a live process.
  const std::string live = std::to_string(getppid());
  const std::string tmp = ".finestra.txt.tmp-";
  const auto hours = std::chrono::hours(2);
  const auto minutes = [](int n) { return std::chrono::minutes(n); };
  // As the rows show, only a regular file named ".<target>.tmp-<pid>-<counter>-<random>" is
  // removed. The pid must be nonzero, written without a leading zero and name an ended process.
  // Counter and random must be nonempty decimal runs that fit in 32 bits. The file must be older
  // than a limit that lies between 50 and 70 minutes. Every row breaks exactly one of these
  // conditions, except the first two, which meet all of them.
  const Leftover leftovers[] = {
      {"an old temporary", tmp + dead + "-0-12345", Kind::File, hours, true},
      {"widest counter and random", tmp + dead + "-4294967295-4294967295", Kind::File, minutes(70),
       true},
      {"a recent one: another instance's save", tmp + dead + "-1-1", Kind::File, minutes(50),
       false},
      {"a live process's", tmp + live + "-0-1", Kind::File, hours, false},
      {"a link of that shape", tmp + dead + "-2-1", Kind::Link, hours, false},
      {"a folder of that shape", tmp + dead + "-3-1", Kind::Folder, hours, false},
      {"a user's copy", tmp + dead + "-0-1-copia", Kind::File, hours, false},
      {"a user's backup", tmp + dead + "-0-1.bak", Kind::File, hours, false},
      {"two runs only", tmp + dead + "-0", Kind::File, hours, false},
      {"an empty run", tmp + dead + "--1", Kind::File, hours, false},
      {"random wider than 32 bits", tmp + dead + "-0-4294967296", Kind::File, hours, false},
      {"pid 0", tmp + "0-0-1", Kind::File, hours, false},
      {"a leading zero", tmp + "0" + dead + "-0-1", Kind::File, hours, false},
      {"no pid", tmp + "x-0-1", Kind::File, hours, false},
      {"another file's", ".notifiche.txt.tmp-" + dead + "-0-1", Kind::File, hours, false},
      {"without the dot", "finestra.txt.tmp-" + dead + "-0-1", Kind::File, hours, false},
  };
  spit(dir / "documento.txt", "appunti");
  for (const auto& leftover : leftovers) make_leftover(dir, leftover);

  ASSERT_TRUE(write_file(target, "4 5 6 7 0\n"));
  EXPECT_EQ(slurp(target), "4 5 6 7 0\n");
  for (const auto& leftover : leftovers) {
    EXPECT_EQ(entry_exists(dir / leftover.name), !leftover.removed)
        << leftover.what << ": " << leftover.name;
  }
  // The link leftover points here, and removing other entries must not change this file.
  EXPECT_EQ(slurp(dir / "documento.txt"), "appunti");
}

// The folder can stop being readable (EIO, or ESTALE on a network home) while a save
// sweeps it, after the rename: the save stays a success, and nothing escapes it.
Status fails_at_once(const std::filesystem::path&, const std::function<void(std::string_view)>&) {
  // Fails before visiting anything, so the leftover is never offered for removal.
  return Error{"Input/output error"};
}

Status fails_midway(const std::filesystem::path& folder,
                    const std::function<void(std::string_view)>& visit) {
  (void)os_detail::walk_folder(folder, visit);
  return Error{"Stale file handle"};
}

TEST(WriteFile, AFolderThatCannotBeReadLeavesTheSaveASuccess) {
  const std::pair<const char*, os_detail::FolderWalk> walks[] = {
      {"at once", fails_at_once},
      {"midway", fails_midway},
  };
  for (const auto& [what, walk] : walks) {
    TempDir dir;
    const auto target = dir / "finestra.txt";
    spit(target, "1 2 3 4 0\n");
    const std::string leftover = ".finestra.txt.tmp-" + std::to_string(ended_process()) + "-0-1";
    spit(dir / leftover, "1 2 3");
    backdate(dir / leftover, std::chrono::hours(2));

    // The walk is injected so the folder read can fail on demand after the rename.
    Status saved = os_detail::write_file_walking(target, "4 5 6 7 0\n", walk);
    ASSERT_TRUE(saved) << what << ": " << saved.error().text;
    EXPECT_EQ(slurp(target), "4 5 6 7 0\n") << what;
    // What the walk gave before its error is swept all the same.
    EXPECT_EQ(entry_exists(dir / leftover), walk == fails_at_once) << what;
  }
}

TEST(WriteFile, FailuresAreReportedAndLeaveNoTemporaryFile) {
  TempDir dir;
  // Missing folder: nothing can be created.
  Status missing = write_file(dir / "nope" / "finestra.txt", "x");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.error().text.empty());

  // The target is a directory: the temporary file is written, the rename fails.
  std::filesystem::create_directory(dir / "occupied");
  // The target is a folder, so the rename onto it fails after the temporary is written.
  Status occupied = write_file(dir / "occupied", "x");
  EXPECT_FALSE(occupied);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "occupied"));
  // Only "occupied" remains, which shows the written temporary was removed after the failed
  // rename.
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"occupied"});
}

// The folder is made first; one that cannot be made is the reason given, not the file.
TEST(WriteFileMakingFolder, MakesTheFolderOrNamesWhyItCannot) {
  TempDir dir;
  const auto nested = dir / "dati" / "it.quadrivia" / "finestra.txt";
  ASSERT_TRUE(write_file_making_folder(nested, "1 2 3 4 0\n"));
  EXPECT_EQ(slurp(nested), "1 2 3 4 0\n");

  // A link to nothing: the folder cannot be made there, and the file alone would only
  // be missing.
  std::filesystem::create_symlink(dir / "sparita", dir / "it.quadrivia");
  const auto blocked = dir / "it.quadrivia";
  Status saved = write_file_making_folder(blocked / "finestra.txt", "x");
  ASSERT_FALSE(saved);
  // The error text must be create_dir_all's for that folder and differ from the plain save's error
  // on the same path.
  EXPECT_EQ(saved.error().text, create_dir_all(blocked).error().text);
  EXPECT_NE(saved.error().text, write_file(blocked / "finestra.txt", "x").error().text);
}

// ---- read_text_file, create_dir_all, path_exists ---------------------------

TEST(ReadTextFile, GivesWholeValidUtf8Text) {
  TempDir dir;
  // Two- and four-byte UTF-8 sequences, so multi-byte input must pass unchanged.
  const std::string text = "è «già» 🎉\nriga due\n";
  spit(dir / "ok.txt", text);
  Result<std::string> read = read_text_file(dir / "ok.txt");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, text);
}

TEST(ReadTextFile, RefusesMissingUnreadableAndInvalidText) {
  TempDir dir;
  EXPECT_FALSE(read_text_file(dir / "missing.txt"));
  EXPECT_FALSE(read_text_file(dir.path()));  // a directory

  // Each case breaks one UTF-8 rule: a stray continuation byte, an overlong form, a surrogate, a
  // code point above the maximum, a sequence cut at the end, or a byte that can never start one.
  const std::pair<const char*, std::string> invalid[] = {
      {"lone continuation byte", "si\x80"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"truncated sequence", "si\xE2\x82"},
      {"invalid lead byte", "\xFF"},
  };
  for (const auto& [what, bytes] : invalid) {
    spit(dir / "bad.txt", bytes);
    EXPECT_FALSE(read_text_file(dir / "bad.txt")) << what;
  }
}

TEST(CreateDirAll, MakesMissingParentsAndAcceptsExisting) {
  TempDir dir;
  const auto deep = dir / "a" / "b" / "c";
  EXPECT_FALSE(path_exists(deep));
  ASSERT_TRUE(create_dir_all(deep));
  EXPECT_TRUE(path_exists(deep));
  // Creating a folder that already exists is still a success.
  EXPECT_TRUE(create_dir_all(deep));

  spit(dir / "file", "x");
  // A regular file in the path makes creation fail.
  EXPECT_FALSE(create_dir_all(dir / "file" / "below"));
}

TEST(PathExists, FollowsLinks) {
  TempDir dir;
  spit(dir / "real", "x");
  std::filesystem::create_symlink(dir / "real", dir / "good-link");
  // The link's target is never created, so the link dangles.
  std::filesystem::create_symlink(dir / "gone", dir / "dangling-link");
  EXPECT_TRUE(path_exists(dir / "good-link"));
  EXPECT_FALSE(path_exists(dir / "dangling-link"));
}

// ---- processes ---------------------------------------------------------------

class SpawnProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script writes each fact to its own file and exits with 3. That status shows the exit
    // code arrives intact and that this script, not some other program, ran.
    recorder_ = dir_ / "recorder.sh";
    // Records how many arguments arrived, the first one, and one inherited variable.
    spit(recorder_,
         "#!/bin/sh\n"
         "printf '%s' \"$#\" > '" +
             (dir_ / "count").string() +
             "'\n"
             "printf '%s' \"$1\" > '" +
             (dir_ / "arg").string() +
             "'\n"
             "printf '%s' \"$QUADRIVIA_TEST_MARK\" > '" +
             (dir_ / "env").string() +
             "'\n"
             "exit 3\n");
    // owner_all makes the script executable for the owner.
    std::filesystem::permissions(recorder_, std::filesystem::perms::owner_all);
  }

  TempDir dir_;
  std::filesystem::path recorder_;
};

TEST_F(SpawnProcess, PassesOneArgumentUnchangedWhateverItHolds) {
  const std::string long_query = "https://example.org/?" + std::string(100 * 1024, 'q');
  // Each argument would change meaning if a shell parsed it. The command substitution would create
  // "pwned", which is checked at the end.
  const std::pair<const char*, std::string> cases[] = {
      {"semicolons", "https://a.example/x;rm -rf ~;echo"},
      {"quotes", "it's \"quoted\" 'twice'"},
      {"spaces", "  leading and trailing  "},
      {"command substitution", "$(touch " + (dir_ / "pwned").string() + ")`id`"},
      {"glob and pipes", "* | cat > /dev/null &"},
      {"line feed", "first\nsecond"},
      {"empty", ""},
      {"100 kB query", long_query},
  };
  // Overwrites any existing value, so the child must inherit exactly this one.
  setenv("QUADRIVIA_TEST_MARK", "ereditato", 1);
  for (const auto& [what, argument] : cases) {
    Result<Child> child = spawn_process(recorder_.string(), {argument});
    ASSERT_TRUE(child) << what << ": " << child.error().text;
    Result<int> status = wait_child(*child);
    ASSERT_TRUE(status) << what;
    ASSERT_TRUE(WIFEXITED(*status)) << what;
    EXPECT_EQ(WEXITSTATUS(*status), 3) << what;
    // A count of 1, even for the empty or space-padded argument, shows nothing was split or
    // dropped.
    EXPECT_EQ(slurp(dir_ / "count"), "1") << what;
    EXPECT_EQ(slurp(dir_ / "arg"), argument) << what;
    EXPECT_EQ(slurp(dir_ / "env"), "ereditato") << what;
  }
  unsetenv("QUADRIVIA_TEST_MARK");
  EXPECT_FALSE(path_exists(dir_ / "pwned"));
}

TEST_F(SpawnProcess, ProgramIsNeverSearchedFor) {
  // An absolute path to a missing file must fail at spawn time.
  EXPECT_FALSE(spawn_process((dir_ / "missing").string(), {"x"}));
  // A bare name is not looked up on PATH.
  Result<Child> bare = spawn_process("true", {});
  // If the spawn wrongly succeeds, the child is still reaped before the test ends.
  if (bare) {
    ADD_FAILURE() << "a bare program name was searched for";
    (void)wait_child(*bare);
  }
}

// A mask of the recorder's line, as /proc writes it (bit n-1 for signal n).
unsigned long long signal_mask(const std::string& line, const std::string& key) {
  // The match covers the quote, the key and the four characters '": "', which is key.size() + 5,
  // so the 16 hex digits start right after it. A missing key gives all bits set, so the check
  // fails.
  const auto at = line.find("\"" + key + "\": \"");
  if (at == std::string::npos) return ~0ull;
  return std::stoull(line.substr(at + key.size() + 5, 16), nullptr, 16);
}

// The C library keeps the signals below SIGRTMIN for itself and has posix_spawn's child
// ignore them until the exec; every program it starts installs its own handlers anew.
unsigned long long c_library_signals() {
  unsigned long long mask = 0;
  // Sets bit signal-1 for each signal from 32 up to SIGRTMIN - 1. These bits are cleared from the
  // ignored mask before it is compared.
  for (int signal = 32; signal < SIGRTMIN; ++signal) mask |= 1ull << (signal - 1);
  return mask;
}

// What the child inherits: a library in the shell ignores SIGPIPE, a thread may block
// signals and a descriptor may lack close-on-exec. The opener's recorder reports the
// signal masks it started with and the descriptors it found open.
TEST_F(SpawnProcess, ChildStartsWithDefaultSignalsAndOnlyTheStandardStreams) {
  const auto log = dir_ / "opener.jsonl";
  setenv("QUADRIVIA_TEST_OPENER_LOG", log.c_str(), 1);
  // SIGPIPE is ignored and SIGUSR2 blocked in the parent, so a child that inherited either state
  // would report it.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  sigset_t previous_mask;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask), 0);
  // Two descriptors without close-on-exec: the first free one, and a copy at the lowest free
  // number of 200 or above.
  const int stray = open("/dev/null", O_RDONLY);  // no close-on-exec
  const int high_stray = fcntl(stray, F_DUPFD, 200);

  Result<Child> child = spawn_process(QUADRIVIA_TEST_OPENER_RECORDER, {"https://example.org/"});

  // Parent state is restored before any assertion, since a failed ASSERT returns at once and would
  // leave the descriptors, mask and handler changed for later tests.
  close(stray);
  close(high_stray);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  sigaction(SIGPIPE, &previous, nullptr);
  unsetenv("QUADRIVIA_TEST_OPENER_LOG");
  ASSERT_GE(stray, 3);
  ASSERT_GE(high_stray, 200);
  ASSERT_TRUE(child) << child.error().text;
  Result<int> status = wait_child(*child);
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  const std::string line = slurp(log);
  EXPECT_NE(line.find("\"argv\": [\"https://example.org/\"]"), std::string::npos) << line;
  // Only the library's own signals may be ignored at start.
  EXPECT_EQ(signal_mask(line, "sig_ign") & ~c_library_signals(), 0u) << line;
  EXPECT_EQ(signal_mask(line, "sig_blk"), 0u) << line;
  const auto fds_at = line.find("\"fds\": [");
  ASSERT_NE(fds_at, std::string::npos) << line;
  // Skips the 8 characters of '"fds": [' and reads up to the closing bracket. Every number listed
  // must be 0, 1 or 2.
  std::istringstream fds(line.substr(fds_at + 8, line.find(']', fds_at) - fds_at - 8));
  for (std::string fd; std::getline(fds, fd, ',');) {
    EXPECT_LE(std::stoi(fd), STDERR_FILENO) << "inherited descriptor " << fd << " in " << line;
  }
}

// ---- threads -----------------------------------------------------------------

struct ThreadFacts {
  std::size_t stack_size = 0;
  std::string name;
};

// Reads the running thread's own stack size and name. The size stays 0 if the attributes cannot be
// read.
ThreadFacts current_thread_facts() {
  ThreadFacts facts;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &facts.stack_size);
    pthread_attr_destroy(&attributes);
  }
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  facts.name = name;
  return facts;
}

TEST(SpawnThread, GetsTheRequestedStackAndATruncatedName) {
  constexpr std::size_t MiB = 1024 * 1024;
  // 1 MiB lies below the usual default, so it shows that the request is applied at all.
  for (std::size_t requested : {1 * MiB, 8 * MiB}) {
    // The name is longer than the thread-name limit of 16 bytes, including the terminating NUL.
    auto thread = spawn_thread<ThreadFacts>("costruisco-il-contesto-del-guscio", requested,
                                            [] { return current_thread_facts(); });
    ASSERT_TRUE(thread) << thread.error().text;
    ThreadFacts facts = thread->join();
    EXPECT_GE(facts.stack_size, requested);
    // Allows rounding up by less than 1 MiB, but no fallback to a much larger default.
    EXPECT_LT(facts.stack_size, requested + MiB);
    // The 15 characters kept plus the NUL fill the 16 bytes.
    EXPECT_EQ(facts.name, "costruisco-il-c");
  }
}

TEST(SpawnThread, RefusalGivesTheSystemsDescription) {
  // A stack smaller than the system's minimum is refused before any thread starts.
  auto thread = spawn_thread<int>("piccolo", 1, [] { return 1; });
  ASSERT_FALSE(thread);
  // The text is the standard description of EINVAL.
  EXPECT_EQ(thread.error().text, "Invalid argument");
}

TEST(SpawnThread, DetachedWorkerRuns) {
  std::promise<int> promise;
  auto result = promise.get_future();
  spawn_detached([&promise] { promise.set_value(7); });
  // The five-second wait keeps a worker that never runs from hanging the test.
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), 7);
}

// ---- clock -------------------------------------------------------------------

TEST(Clock, ElapsedBetweenRefusesABackwardStep) {
  const Instant now = monotonic_now();
  EXPECT_EQ(elapsed_between(now, now + 1500ms), Duration(1500ms));
  EXPECT_EQ(elapsed_between(now, now), Duration::zero());
  // One nanosecond backwards already gives no duration.
  EXPECT_EQ(elapsed_between(now + 1ns, now), std::nullopt);
}

void ignore_signal(int) {}

TEST(Clock, SleepResumesAfterSignals) {
  struct sigaction action {};
  // A handler that does nothing, rather than SIG_IGN, so the signal really interrupts the sleep.
  action.sa_handler = ignore_signal;  // no SA_RESTART: nanosleep returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  const pthread_t sleeper = pthread_self();
  std::atomic<bool> done{false};
  std::thread interrupter([&] {
    while (!done.load()) {
      // Signals every 10 ms, so the 250 ms sleep is interrupted about 25 times.
      pthread_kill(sleeper, SIGUSR1);
      std::this_thread::sleep_for(10ms);
    }
  });
  const Instant start = monotonic_now();
  sleep_for(250ms);
  const Duration slept = *elapsed_between(start, monotonic_now());
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  // The full requested time must pass despite the interruptions.
  EXPECT_GE(slept, Duration(250ms));
}

// ---- diagnostics -------------------------------------------------------------

TEST(EprintLine, LinesFromManyThreadsNeverInterleave) {
  TempDir dir;
  const auto captured = dir / "stderr.txt";
  // O_APPEND sends every write to the end of the file, whatever its source thread.
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(file, 0);
  // The original stderr is saved so it can be restored once the threads finish.
  const int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);

  constexpr int kThreads = 12;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread writes lines of a single letter of its own, 3000 characters long, so any
      // interleaving leaves a mixed or wrongly sized line.
      const std::string line(3000, static_cast<char>('A' + t));
      for (int i = 0; i < kLines; ++i) eprint_line(line);
    });
  }
  for (auto& thread : threads) thread.join();
  dup2(saved, STDERR_FILENO);
  close(saved);

  std::istringstream lines(slurp(captured));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.size(), 3000u) << "line " << count;
    // A line made only of its first character came whole from one thread.
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "line " << count;
  }
  // 12 threads with 200 lines each gives 2400 lines, so none were lost.
  EXPECT_EQ(count, kThreads * kLines);
}

TEST(FatalStopDeathTest, WritesTheTextAndAborts) {
  // The last argument is matched against stderr, so the text and its line feed must both appear.
  EXPECT_EXIT(fatal_stop("guscio fermo: motivo"), ::testing::KilledBySignal(SIGABRT),
              "guscio fermo: motivo\n");
}

}  // namespace
}  // namespace quadrivia
