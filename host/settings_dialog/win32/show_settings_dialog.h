// Shows the settings dialog modally; returns once it has closed and is destroyed.
#pragma once

#include <windows.h>

#include "host/host_state.h"

// The dialog shows and changes the music settings of `state`.
void ShowSettingsDialogModal(HINSTANCE instance, HostState& state);
