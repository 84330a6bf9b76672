#include "interrupt.h"

#include <csignal>

namespace vireo_cli {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void note_signal(int signal)
{
    if (received != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    received = signal;
}

}  // namespace

void install_interrupt_handlers()
{
    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // writes and waits carry on; the loops look at the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() { return received; }

}  // namespace vireo_cli
