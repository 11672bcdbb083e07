#pragma once

#include <QString>

namespace platform {

// Hands a downloaded package to the desktop's handler for its type. The file is never run by
// the program itself and never made executable: the desktop decides what opening it means.
class PackageLauncher {
public:
    enum class Outcome {
        Opened,      // the desktop's opener ran and reported success
        Refused,     // the opener ended with a failure status
        NoAnswer,    // the opener did not finish within the time allowed
        Unavailable, // there is no opener to run
    };

    static constexpr int defaultTimeoutMs = 10000;

    // Runs the desktop's opener on `path` and waits for its exit status; user input is held
    // back meanwhile. An opener still running at the time-out is left to finish on its own.
    static Outcome open(const QString &path, int timeoutMs = defaultTimeoutMs);
};

} // namespace platform
