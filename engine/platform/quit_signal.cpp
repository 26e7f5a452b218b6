/*
 * Keeps the last caught signal number in a flag for polling, since a handler may do little beyond
 * storing a sig_atomic_t.
 */
#include "engine/platform/quit_signal.hpp"

#include <signal.h>

#include <initializer_list>

namespace engine {
namespace {
volatile sig_atomic_t g_received = 0;

void OnQuitSignal(int signo) { g_received = signo; }
}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Restores each signal's default action after its first delivery.
  action.sa_flags = SA_RESETHAND;
  for (int signo : {SIGTERM, SIGINT}) sigaction(signo, &action, nullptr);
}

int QuitSignalReceived() { return g_received; }

void ClearQuitSignal() { g_received = 0; }

}  // namespace engine
