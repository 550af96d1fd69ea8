// Posts notifications through the real D-Bus notification facility, for run_notifications.py,
// which owns the bus and the recorder and checks what arrived. Exit status 0 when every
// call gave the expected result; each unexpected one is reported on standard error.
//
//   notification_poster identity T N  identity calls, a burst of N posts from each of
//                                     T threads at once, then two more posts
//   notification_poster no-identity   one post with no identity set
//   notification_poster no-service    one post with no notification service on the bus;
//                                     prints the error text on standard output
//   notification_poster restart       one post, then another once a line arrives on
//                                     standard input (the service restarts in between)
//   notification_poster markup        two posts whose texts hold markup characters
//   notification_poster stuck         one post to a service that does not answer in time;
//                                     prints the error text and the seconds it took
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/notifications.h"

namespace {

using quadrivia::NotificationDescription;
using quadrivia::Status;

constexpr const char* APP_NAME = "Quadrivia Suite";
constexpr const char* IDENTITY = "it.quadrivia.suite.guscio";

int failures = 0;

void expect_ok(const Status& status, std::string_view what) {
  if (!status) {
    std::cerr << what << ": unexpected error: " << status.error().text << '\n';
    ++failures;
  }
}

NotificationDescription note(std::string title, std::string body) {
  return NotificationDescription{std::move(title), std::move(body), APP_NAME};
}

void run_identity(int threads, int posts_each) {
  expect_ok(quadrivia::set_notification_identity(IDENTITY), "first identity");
  const Status second = quadrivia::set_notification_identity("it.quadrivia.altro");
  if (second || second.error().text.empty()) {
    std::cerr << "second identity: expected an error with a text\n";
    ++failures;
  }

  // The burst holds the process's first posts, so the threads also race through
  // one-time set-up of the bus connection and the service's capabilities.
  std::latch start(threads);
  std::vector<Status> results(static_cast<std::size_t>(threads * posts_each));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < posts_each; ++i) {
        results[static_cast<std::size_t>(t * posts_each + i)] = quadrivia::post_system_notification(
            note("Filo " + std::to_string(t), "avviso " + std::to_string(i)));
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const Status& result : results) expect_ok(result, "burst");

  expect_ok(quadrivia::post_system_notification(
                note("Novità è già qui", "Perché aspettare? Più caffè, meno attesa: è così.")),
            "accented text");
  expect_ok(quadrivia::post_system_notification(note("Download completato", "")), "empty body");
}

void run_no_identity() {
  expect_ok(quadrivia::post_system_notification(note("Senza identità", "corpo")), "post");
}

void run_no_service() {
  expect_ok(quadrivia::set_notification_identity(IDENTITY), "identity");
  const Status posted = quadrivia::post_system_notification(note("Nessuno ascolta", "corpo"));
  if (posted || posted.error().text.empty()) {
    std::cerr << "post: expected an error with a text\n";
    ++failures;
    return;
  }
  std::cout << posted.error().text << '\n';
}

void run_restart() {
  expect_ok(quadrivia::set_notification_identity(IDENTITY), "identity");
  expect_ok(quadrivia::post_system_notification(note("Prima", "prima del riavvio")), "first post");
  std::string line;
  std::getline(std::cin, line);
  expect_ok(quadrivia::post_system_notification(note("Dopo", "dopo il riavvio")), "second post");
}

// The body as a page might write it; the service must show exactly this.
constexpr const char* MARKUP_BODY = "<b>x</b> & < \"q\"";

void run_markup() {
  expect_ok(quadrivia::set_notification_identity(IDENTITY), "identity");
  expect_ok(quadrivia::post_system_notification(note("<i>Titolo</i> & co", MARKUP_BODY)),
            "first post");
  expect_ok(quadrivia::post_system_notification(note("Secondo", "a &amp; b")), "second post");
}

void run_stuck() {
  expect_ok(quadrivia::set_notification_identity(IDENTITY), "identity");
  const auto start = std::chrono::steady_clock::now();
  const Status posted = quadrivia::post_system_notification(note("Nessuna risposta", "corpo"));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (posted || posted.error().text.empty()) {
    std::cerr << "post: expected an error with a text\n";
    ++failures;
    return;
  }
  std::cout << posted.error().text << '\n' << took.count() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view scenario = argc >= 2 ? argv[1] : "";
  if (scenario == "identity" && argc == 4) {
    run_identity(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (scenario == "no-identity" && argc == 2) {
    run_no_identity();
  } else if (scenario == "no-service" && argc == 2) {
    run_no_service();
  } else if (scenario == "restart" && argc == 2) {
    run_restart();
  } else if (scenario == "markup" && argc == 2) {
    run_markup();
  } else if (scenario == "stuck" && argc == 2) {
    run_stuck();
  } else {
    std::cerr << "usage: notification_poster identity THREADS POSTS | no-identity | no-service | "
                 "restart | markup | stuck\n";
    return 2;
  }
  return failures == 0 ? 0 : 1;
}
