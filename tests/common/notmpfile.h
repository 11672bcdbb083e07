#pragma once

// A file system without unnamed files, for the tests of what is left where O_TMPFILE is refused
// (some network and user-space file systems). The library notmpfile.cpp wraps the C library's
// open calls and refuses O_TMPFILE as those file systems do, with EOPNOTSUPP: from the start in a
// program started with CVXTEST_REFUSE_O_TMPFILE set (and the library in LD_PRELOAD), and in a test
// that links it while told to.

extern "C" void cvxtest_refuseUnnamedFiles(int refuse);
