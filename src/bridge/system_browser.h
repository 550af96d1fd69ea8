// Outside addresses go to the system's opener, at most one per OPEN_INTERVAL.
#pragma once

#include <string>
#include <string_view>

#include "platform/os.h"

namespace quadrivia {

// Hands the text of a parsed absolute address to the build's system opener. Returns at
// once; the opener is waited for on a thread of its own.
void open_in_system_browser(std::string_view address_text);

// The same with the program named: the address goes as exactly one argument, with no shell
// in between, whatever characters it holds.
void open_with(const std::string& program, std::string_view address_text);

// Waits for the opener so that it does not linger as a zombie; its status is of no interest.
void reap_open_child(Child child);

}  // namespace quadrivia
