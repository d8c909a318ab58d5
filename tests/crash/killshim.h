#pragma once
// A kill before the n-th file operation of this process.
//
// killshim.cpp defines the C library's file-changing calls (write, pwrite,
// fsync, fdatasync, rename, renameat, renameat2, linkat, unlink, unlinkat,
// ftruncate) in the test program itself, which is linked to export them, so
// Qt and SQLite reach them instead of the C library's: the way an LD_PRELOAD
// shim works, without a second program. Each call counts while counting is on
// and is then passed on. Off, they only pass the call on.

namespace zarn::test::killshim {

// Counts from now on; with `killAt` > 0 the process is killed (SIGKILL, no
// clean-up of any kind) just before operation number `killAt`.
void start(long killAt = 0);
// Stops counting; returns the number of operations counted since start().
long stop();

} // namespace zarn::test::killshim
