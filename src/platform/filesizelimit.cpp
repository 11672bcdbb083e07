#include "platform/filesizelimit.h"

#include <csignal>

namespace platform {

#ifdef SIGXFSZ
namespace {
void onFileSizeLimit(int) {}
} // namespace
#endif

void ignoreFileSizeLimitSignal() {
#ifdef SIGXFSZ
    // A handler that does nothing rather than SIG_IGN: the programs started from here get the
    // default action back when they are executed.
    struct sigaction action {};
    action.sa_handler = onFileSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
#endif
}

} // namespace platform
