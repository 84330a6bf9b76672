// Ctrl-C and SIGTERM: the first one is noted, and long work stops after the
// row it is making, so that files hold whole rows and temporaries are
// removed as the program unwinds. A second one ends the program at once.
#pragma once

namespace vireo_cli {

void install_interrupt_handlers();
// The signal received (SIGINT or SIGTERM), or 0.
int interrupt_signal();
inline bool interrupted() { return interrupt_signal() != 0; }

}  // namespace vireo_cli
