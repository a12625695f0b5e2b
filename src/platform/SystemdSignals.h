// Control requests of the service manager arrive as signals: systemd stops a service with
// SIGTERM, and `systemctl --user kill -s SIGUSR1 TavrinService` sends the others by hand.
#pragma once

#include <csignal>
#include <cstdint>

namespace zz {

// SIGTERM, SIGUSR1, SIGUSR2, SIGHUP and SIGPWR.
sigset_t ServiceSignalSet();

// The control request a service signal stands for: SIGTERM stop (1), SIGUSR1 pause (2),
// SIGUSR2 continue (3), SIGHUP interrogate (4), SIGPWR shutdown (5); 0 for any other signal.
std::uint32_t ControlOfSignal(int Signal);

// Blocks the service signals in the calling thread and in every thread it starts later, so
// that they wait for the service dispatcher instead of ending the process. main calls this
// before anything starts a thread.
void BlockServiceSignals();

// A descriptor that becomes readable when a stop or shutdown request (SIGTERM, SIGPWR) waits,
// for a thread that must answer one before the service dispatcher runs; -1 on failure.
int StopRequestHandle();

// Takes the waiting request from Handle and returns its signal, or 0 when none waits.
int TakeStopRequest(int Handle);

} // namespace zz
