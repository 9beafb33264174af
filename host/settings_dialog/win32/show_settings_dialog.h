// Shows the settings dialog modally; returns once it has closed and is destroyed.
#pragma once

#include <windows.h>

void ShowSettingsDialogModal(HINSTANCE instance);
