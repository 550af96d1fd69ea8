// The program's main routine: turns the build-time configuration into a running
// application and hands the process to the event loop for good.
#pragma once

namespace quadrivia {

[[noreturn]] void shell_main();

}  // namespace quadrivia
