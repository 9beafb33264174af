// The host's start-up procedure Main: the single-instance test, then the screensaver switch picks
// the preview, the settings dialog or the hidden run-mode window.
#pragma once

#include <cstdint>
#include <string>

#include "common/settings_names.h"
#include "host/host_platform.h"
#include "host/host_state.h"

// The full path of the renderer beside the host.
std::string RendererPathIn(const std::string& program_folder);

// Runs the start-up procedure once over the program's state. `settings_file` is the fixed file
// unless a test names another.
void Main(HostPlatform& platform, HostState& state,
          const std::string& settings_file = velmora::kSettingsFile);
