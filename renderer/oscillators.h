// The oscillator bank that drives every motion and colour of the scene, and the renderer's one
// random source, which the star-field builder shares. Both are plain values owned by the scene;
// a fresh one is the state at program start.
#pragma once

#include <cstdint>

constexpr int OSC_COUNT = 61;

// Linear congruential generator, state starting at 1, never reseeded.
struct RandomSource {
  std::uint32_t state = 1;
};

// Bits 16 to 30 of the new state: 0 to 32767.
int next_random(RandomSource& random);

// next_random() * range * 0.0000305185: a value in [0, range).
double random_scaled(RandomSource& random, double range);

struct OscillatorBank {
  std::int32_t count = OSC_COUNT;       // oscillators advanced per frame: all of them
  double phase[OSC_COUNT] = {};         // radians; degrees for 1 to 3 (the camera turn)
  double speed[OSC_COUNT] = {};         // radians per second
  double target[OSC_COUNT] = {};        // speed steered towards while the flag is set
  std::int32_t active[OSC_COUNT] = {};  // steering flag: non-zero steers, 0 coasts and decays
};

// Randomises oscillators 1 to n-1 (phase, then speed, for each in turn); n <= 1 does nothing.
void osc_init(OscillatorBank& bank, RandomSource& random, int n);

// One frame of the random walk and phase advance of oscillators 0 to count-1.
void osc_update(OscillatorBank& bank, RandomSource& random, int count, float dt);

// (sin(frequency * phase) + 1) * 0.5 * amplitude + offset: a value in [offset, offset + amplitude].
double osc_wave(const OscillatorBank& bank, int index, double frequency, double amplitude,
                double offset);
