#pragma once

#include <windows.h>

namespace konnexa {

// The console control handler behind WatchTerminationRequests: raises the watcher's
// notification and returns TRUE for every event while a watcher exists (for the console's
// close, logoff and shutdown only once the program has ended by itself); FALSE otherwise, which
// leaves the event to the system's default handler.
BOOL WINAPI OnConsoleControl(DWORD event);

}  // namespace konnexa
