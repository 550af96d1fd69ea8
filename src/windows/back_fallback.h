// The menu's Back: the page is asked to go back by itself; when it does not confirm in time,
// the shell goes to the page that finished loading before the current one.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/app.h"

namespace quadrivia {

inline constexpr std::chrono::nanoseconds BACK_ANSWER_TIMEOUT = std::chrono::milliseconds(1500);
inline constexpr std::string_view BACK_SCRIPT = "history.back(); 'indietro'";
// The script's completion value as JSON text.
inline constexpr std::string_view BACK_ANSWER = "\"indietro\"";

// What the script's callback and the timer each hold for one Back command. Whichever sets
// done first decides the attempt.
struct BackAttempt {
  Window window;
  std::shared_ptr<std::atomic<bool>> done;
};

// Posts the back script and starts the timer; the error of posting when that fails.
Status start_back_attempt(const Window& window);

void on_back_script_result(const BackAttempt& attempt, const std::string& answer);

// The timer thread's body.
void back_fallback_timer(const BackAttempt& attempt);

// Goes to the window's previous finished page, or to the suite's base address.
void go_back_fallback(const Window& window);

}  // namespace quadrivia
