/*
 * Checks that startup ends the process with a message naming the cause in three cases: the suite
 * address does not parse, the thread that builds the shell context cannot start, or building the
 * shell app fails. It also checks that the normal paths return a usable result. EXPECT_DEATH runs
 * its statement in a child process, so the address-space limit set there never reaches the other
 * tests.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "startup/startup_sequence.h"

namespace quadrivia {
namespace {

TEST(StartupDeathTest, BadSuiteAddressStopsNamingTheSetting) {
  for (const char* text : {"", "non è un indirizzo", "https://exa mple.com", "https://[::1"}) {
    Result<Url> parsed = parse_url(text);
    ASSERT_FALSE(parsed) << text;
    // The expected message is a regular expression, hence the escaped dot; the parse error's own
    // text must follow the setting's name.
    EXPECT_DEATH(
        parse_base_url(text),
        "QUADRIVIA_SUITE_URL è validato da ValidateSettings\\.cmake: " + parsed.error().text)
        << text;
  }
}

TEST(StartupDeathTest, GoodSuiteAddressEndsInSlash) {
  EXPECT_EQ(parse_base_url("https://suite.example").text(), "https://suite.example/");
}

// Leaves the process a little more address space than it uses now, far too little for an
// 8 MiB stack, so the system refuses the thread itself.
void leave_no_room_for_a_thread_stack() {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  // Example: 5,000 pages of 4,096 bytes give 20,480,000 bytes, plus 2,097,152 bytes of headroom,
  // which an 8 MiB stack cannot fit into.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 2 * 1024 * 1024;
  const rlimit address_space{limit, limit};
  setrlimit(RLIMIT_AS, &address_space);
}

TEST(StartupDeathTest, RefusedContextThreadStops) {
  EXPECT_DEATH(
      {
        leave_no_room_for_a_thread_stack();
        make_context_on_thread(LocalPages::built_in());
      },
      "unable to create thread with 8MiB stack: Resource temporarily unavailable");
}

TEST(StartupDeathTest, FailedBuildStops) {
  AppHooks hooks;
  hooks.menu = [](const App&) -> Result<MenuBar> { return Error{"barra dei menu rifiutata"}; };
  EXPECT_DEATH(build_shell_app(build_context(LocalPages::built_in()), std::move(hooks)),
               "avvio di Quadrivia Suite: barra dei menu rifiutata");
}

TEST(StartupSequence, ContextComesBackFromItsThread) {
  ShellContext context = make_context_on_thread(LocalPages::built_in());
  EXPECT_EQ(context.config.product_name, "Quadrivia Suite");
  EXPECT_TRUE(context.local_pages.find_page("/stile.css"));
}

}  // namespace
}  // namespace quadrivia
