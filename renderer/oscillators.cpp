#include "renderer/oscillators.h"

#include <cmath>

std::int32_t osc_count = OSC_COUNT;
double osc_phase[OSC_COUNT];
double osc_speed[OSC_COUNT];
double osc_target[OSC_COUNT];
std::int32_t osc_active[OSC_COUNT];

namespace {

std::uint32_t random_state = 1;

}  // namespace

int next_random() {
  random_state = random_state * 214013u + 2531011u;
  return static_cast<int>((random_state >> 16) & 0x7fffu);
}

double random_scaled(double range) {
  return next_random() * range * 0.0000305185;
}

void osc_init(int n) {
  if (n <= 1) return;
  for (int k = 1; k < n; ++k) {
    osc_phase[k] = random_scaled(3.141592654);
    const double v = random_scaled(0.02) + 0.02;
    osc_target[k] = v;
    osc_speed[k] = v;
  }
}

void osc_update(int count, float dt) {
  for (int i = 0; i < count; ++i) {
    if (random_scaled(1.0) < 0.01) osc_active[i] = osc_active[i] ? 0 : 1;

    if (random_scaled(1.0) < 0.01) {
      const double m = random_scaled(0.02) + 0.02;
      osc_target[i] = random_scaled(1.0) < 0.45 ? m : -m;
    }

    if (osc_active[i])
      osc_speed[i] = osc_speed[i] + (osc_target[i] - osc_speed[i]) * 0.001;
    else
      osc_speed[i] = osc_speed[i] * 0.999;

    if (i == 0)
      osc_phase[0] = osc_phase[0] + 0.001;
    else if (i <= 3)
      osc_phase[i] = osc_phase[i] + dt * osc_speed[i] * 57.3;  // degrees: the camera turn
    else
      osc_phase[i] = osc_phase[i] + dt * osc_speed[i];
  }
}

double osc_wave(int index, double frequency, double amplitude, double offset) {
  return (std::sin(frequency * osc_phase[index]) + 1) * 0.5 * amplitude + offset;
}

void oscillators_reset_for_tests() {
  random_state = 1;
  osc_count = OSC_COUNT;
  for (int i = 0; i < OSC_COUNT; ++i) {
    osc_phase[i] = 0;
    osc_speed[i] = 0;
    osc_target[i] = 0;
    osc_active[i] = 0;
  }
}
