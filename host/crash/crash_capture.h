// Out-of-process crash dumps. The main process starts a companion (the same executable with
// "--crash-reporter-server"), hands it one end of a private socket pair and allows it, and
// only it, to trace this process. Fatal signals then ask the companion to write a minidump
// of this process, which it reports with the dump attached.
#pragma once

namespace stowmark::crash {

// Starts the companion and installs the fatal-signal handlers. False when reporting is
// disabled or the companion cannot be started; the application then runs without dumps.
// self_exe: the executable to start ("/proc/self/exe" when null).
bool start_crash_dump_capture(const char* self_exe);

// Runs at the end of start_crash_dump_capture, whether or not capture started. Only test
// programs set one, to crash on purpose through the real path; the application's own
// executable never does, so nothing in its environment can make it crash.
using AfterCaptureHook = void (*)();
void set_after_capture_hook(AfterCaptureHook hook);

bool is_crash_companion(int argc, char** argv);
// Serves the parent until it goes away; the process's exit status.
int run_crash_companion(int argc, char** argv);

}  // namespace stowmark::crash
