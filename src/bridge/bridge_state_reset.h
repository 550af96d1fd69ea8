// For tests only: puts the bridge's process-wide state (limiters, permission, prompt flag,
// page history, download reservations) back as a fresh process starts. The shell never
// calls it.
#pragma once

namespace quadrivia {

void reset_bridge_state_for_tests();

}  // namespace quadrivia
