#pragma once

namespace platform {

// From now on a write past the process's file-size limit fails with EFBIG, as one on a full
// disk does, instead of the limit's signal ending the program. Nothing where there is no limit.
void ignoreFileSizeLimitSignal();

} // namespace platform
