// The oscillator bank that moves the scene and the one random source it and the star field draw
// from.
#include "renderer/oscillators.h"

#include <cmath>

int next_random(RandomSource& random) {
  // Unsigned overflow supplies the modulus 2^32. From state 1 the new state is 2745024, and its
  // upper bits give 41.
  random.state = random.state * 214013u + 2531011u;
  return static_cast<int>((random.state >> 16) & 0x7fffu);
}

double random_scaled(RandomSource& random, double range) {
  return next_random(random) * range * 0.0000305185;
}

// Each oscillator takes two draws, so changing n shifts every later value from the shared source.
// Speed starts equal to target, and oscillator 0 is left untouched.
void osc_init(OscillatorBank& bank, RandomSource& random, int n) {
  if (n <= 1) return;
  for (int k = 1; k < n; ++k) {
    bank.phase[k] = random_scaled(random, 3.141592654);
    const double v = random_scaled(random, 0.02) + 0.02;
    bank.target[k] = v;
    bank.speed[k] = v;
  }
}

void osc_update(OscillatorBank& bank, RandomSource& random, int count, float dt) {
  for (int i = 0; i < count; ++i) {
    // About one call in a hundred flips the flag.
    if (random_scaled(random, 1.0) < 0.01) bank.active[i] = bank.active[i] ? 0 : 1;

    if (random_scaled(random, 1.0) < 0.01) {
      const double m = random_scaled(random, 0.02) + 0.02;
      bank.target[i] = random_scaled(random, 1.0) < 0.45 ? m : -m;
    }

    // Both branches change speed gradually: from 0 towards 0.03, the first step adds 0.00003.
    if (bank.active[i])
      bank.speed[i] = bank.speed[i] + (bank.target[i] - bank.speed[i]) * 0.001;
    else
      bank.speed[i] = bank.speed[i] * 0.999;

    // Oscillator 0 advances by a fixed step per call, independent of dt and its speed.
    if (i == 0)
      bank.phase[0] = bank.phase[0] + 0.001;
    else if (i <= 3)
      bank.phase[i] = bank.phase[i] + dt * bank.speed[i] * 57.3;  // degrees: the camera turn
    else
      bank.phase[i] = bank.phase[i] + dt * bank.speed[i];
  }
}

double osc_wave(const OscillatorBank& bank, int index, double frequency, double amplitude,
                double offset) {
  return (std::sin(frequency * bank.phase[index]) + 1) * 0.5 * amplitude + offset;
}
