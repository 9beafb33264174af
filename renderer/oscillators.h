// The oscillator bank that drives every motion and colour of the scene, and the renderer's one
// random source, which the star-field builder shares. Module state, one thread, never reseeded.
#pragma once

#include <cstdint>

constexpr int OSC_COUNT = 61;

extern std::int32_t osc_count;              // oscillators advanced per frame: all of them
extern double osc_phase[OSC_COUNT];         // radians; degrees for 1 to 3 (the camera turn)
extern double osc_speed[OSC_COUNT];         // radians per second
extern double osc_target[OSC_COUNT];        // speed steered towards while the flag is set
extern std::int32_t osc_active[OSC_COUNT];  // steering flag: non-zero steers, 0 coasts and decays

// Linear congruential generator, state starting at 1: bits 16 to 30 of the new state, 0 to 32767.
int next_random();

// next_random() * range * 0.0000305185: a value in [0, range).
double random_scaled(double range);

// Randomises oscillators 1 to n-1 (phase, then speed, for each in turn); n <= 1 does nothing.
void osc_init(int n);

// One frame of the random walk and phase advance of oscillators 0 to count-1.
void osc_update(int count, float dt);

// (sin(frequency * phase) + 1) * 0.5 * amplitude + offset: a value in [offset, offset + amplitude].
double osc_wave(int index, double frequency, double amplitude, double offset);

// Tests only: puts the random source and the bank back to their state at program start, so that a
// test can replay a run from the beginning. The renderer itself never calls it.
void oscillators_reset_for_tests();
