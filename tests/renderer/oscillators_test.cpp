// The random source and the oscillator bank, each test from a fresh pair as at program start.
#include "renderer/oscillators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Scales a raw draw to just under one: the largest draw the tests expect, 32767, gives 32767 *
// 0.0000305185 = 0.9999996895.
constexpr double kScale = 0.0000305185;

class Oscillators : public ::testing::Test {
 protected:
  // The first `n` raw draws of a fresh random source.
  static std::vector<int> raw_draws(int n) {
    RandomSource fresh;
    std::vector<int> draws;
    for (int i = 0; i < n; ++i) draws.push_back(next_random(fresh));
    return draws;
  }

  // How many draws `random` has made, found by matching its next draws against the sequence.
  static int draws_made(RandomSource random, const std::vector<int>& sequence) {
    // `random` is a copy, so probing eight draws ahead leaves the caller's source where it was.
    std::vector<int> next;
    for (int j = 0; j < 8; ++j) next.push_back(next_random(random));
    // A window of eight draws makes a chance match unlikely. The sequence must reach eight draws
    // past the position sought, so 200 draws can place a source that has made up to 192.
    for (std::size_t i = 0; i + next.size() <= sequence.size(); ++i)
      if (std::equal(next.begin(), next.end(), sequence.begin() + i)) return static_cast<int>(i);
    return -1;
  }

  RandomSource random;
  OscillatorBank bank;
};

TEST_F(Oscillators, FirstEightDrawsOfTheRandomSource) {
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(next_random(random), value);
}

TEST_F(Oscillators, RandomScaledStaysBelowItsRangeAndReachesBothEnds) {
  EXPECT_DOUBLE_EQ(random_scaled(random, 1.0), 41 * kScale);
  const double range = 12.0;
  double lowest = range, highest = 0;
  // About 32 draws for each of the 32768 possible values, enough to meet both 0 and 32767. The
  // source starts the same way each run, so the result does not vary.
  for (int i = 0; i < (1 << 20); ++i) {
    const double v = random_scaled(random, range);
    lowest = std::fmin(lowest, v);
    highest = std::fmax(highest, v);
  }
  EXPECT_EQ(lowest, 0.0);
  // Compared exactly, so the product must be rounded in the same order as in random_scaled.
  EXPECT_EQ(highest, 32767 * range * kScale);  // 0.9999996895 of the range
  EXPECT_LT(highest, range);
}

TEST_F(Oscillators, InitWithFewerThanTwoDoesNothing) {
  // The three calls share one bank and one source, so the single check for 41 after the loop
  // covers them all.
  for (int n : {0, 1, -5}) {
    osc_init(bank, random, n);
    for (int i = 0; i < OSC_COUNT; ++i) {
      EXPECT_EQ(bank.phase[i], 0.0);
      EXPECT_EQ(bank.speed[i], 0.0);
      EXPECT_EQ(bank.target[i], 0.0);
    }
  }
  EXPECT_EQ(next_random(random), 41) << "osc_init drew from the random source";
}

TEST_F(Oscillators, InitDrawsPhaseThenSpeedForEachOscillator) {
  const std::vector<int> draws = raw_draws(200);
  osc_init(bank, random, 61);

  EXPECT_EQ(bank.phase[0], 0.0);
  EXPECT_EQ(bank.speed[0], 0.0);
  EXPECT_EQ(bank.target[0], 0.0);
  // Oscillator 0 takes no draws, so oscillator k uses draws 2(k-1) and 2(k-1)+1. For k = 1 these
  // are 41 and 18467, giving phase 0.00393 and speed 0.03127; k = 60 ends at draw 119, hence the
  // 120 below.
  for (int k = 1; k < OSC_COUNT; ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(bank.phase[k], draws[2 * (k - 1)] * 3.141592654 * kScale);
    EXPECT_DOUBLE_EQ(bank.speed[k], draws[2 * (k - 1) + 1] * 0.02 * kScale + 0.02);
    EXPECT_EQ(bank.target[k], bank.speed[k]);
    EXPECT_GE(bank.speed[k], 0.02);
    EXPECT_LT(bank.speed[k], 0.04);
    EXPECT_GE(bank.phase[k], 0.0);
    EXPECT_LT(bank.phase[k], 3.141592654);
  }
  for (int i = 0; i < OSC_COUNT; ++i) EXPECT_EQ(bank.active[i], 0);
  EXPECT_EQ(draws_made(random, draws), 120);
}

// Flags are forced off before each frame; a flag toggled on within the frame steers that frame.
TEST_F(Oscillators, WithFlagsOffSpeedsDecayByAThousandthPerFrame) {
  for (int i = 0; i < OSC_COUNT; ++i) bank.speed[i] = 0.03;
  int decayed = 0, steered = 0;
  for (int frame = 0; frame < 1000; ++frame) {
    double before[OSC_COUNT];
    for (int i = 0; i < OSC_COUNT; ++i) {
      bank.active[i] = 0;
      before[i] = bank.speed[i];
    }
    osc_update(bank, random, OSC_COUNT, 0.016f);
    for (int i = 0; i < OSC_COUNT; ++i) {
      // The flag was cleared before the update, so finding it set means it was toggled in this
      // frame. The target is read after the update because a retarget in the same frame already
      // counts.
      if (bank.active[i]) {
        ++steered;
        ASSERT_DOUBLE_EQ(bank.speed[i], before[i] + (bank.target[i] - before[i]) * 0.001);
      } else {
        ++decayed;
        ASSERT_DOUBLE_EQ(bank.speed[i], before[i] * 0.999) << "oscillator " << i;
      }
    }
    if (frame == 0) {
      EXPECT_DOUBLE_EQ(bank.speed[60], 0.03 * 0.999);
    }
  }
  // Of 61000 oscillator frames about 610 should be steered, a ratio near 99 to 1, so 50 leaves
  // room for chance.
  EXPECT_GT(decayed, 50 * steered);  // about one toggle in a hundred
  EXPECT_GT(steered, 0);
}

TEST_F(Oscillators, FrameWithZeroDtMovesOnlyOscillatorZero) {
  const std::vector<int> draws = raw_draws(1000);
  osc_init(bank, random, 61);
  double phase[OSC_COUNT], speed[OSC_COUNT];
  for (int i = 0; i < OSC_COUNT; ++i) {
    phase[i] = bank.phase[i];
    speed[i] = bank.speed[i];
  }
  // With dt zero the speed adds nothing to a phase, which leaves oscillator 0's fixed step of
  // 0.001 as the sole movement.
  osc_update(bank, random, 61, 0.0f);

  EXPECT_DOUBLE_EQ(bank.phase[0], 0.001);
  for (int i = 1; i < OSC_COUNT; ++i) {
    EXPECT_EQ(bank.phase[i], phase[i]) << i;
    if (!bank.active[i]) {
      EXPECT_EQ(bank.speed[i], speed[i] * 0.999) << i;
    }
  }
  // The position counts from the start of the run, so the 120 draws of osc_init come off first.
  const int made = draws_made(random, draws) - 120;
  EXPECT_GE(made, 122);          // two draws per oscillator,
  EXPECT_EQ((made - 122) % 2, 0);  // two more for each one retargeted
}

TEST_F(Oscillators, PhaseAdvancesWithTheNewSpeedInRadiansOrDegrees) {
  osc_init(bank, random, 61);
  for (int frame = 0; frame < 50; ++frame) {
    double phase[OSC_COUNT];
    for (int i = 0; i < OSC_COUNT; ++i) phase[i] = bank.phase[i];
    const float dt = 0.25f;
    osc_update(bank, random, 61, dt);
    EXPECT_DOUBLE_EQ(bank.phase[0], phase[0] + 0.001);
    // Phases 1 to 3 advance in degrees, the rest in radians. With speed 0.03 and dt 0.25 the steps
    // are 0.42975 and 0.0075. Reading the speed after the update requires it to change before the
    // phase does.
    for (int i = 1; i <= 3; ++i)
      ASSERT_DOUBLE_EQ(bank.phase[i], phase[i] + dt * bank.speed[i] * 57.3) << i;
    for (int i = 4; i < OSC_COUNT; ++i)
      ASSERT_DOUBLE_EQ(bank.phase[i], phase[i] + dt * bank.speed[i]) << i;
  }
}

TEST_F(Oscillators, UpdateAdvancesOnlyTheFirstCount) {
  osc_init(bank, random, 61);
  // Oscillator 60 starts with a speed of at least 0.02, so at dt 1 it would visibly move if the
  // count were ignored.
  const double last = bank.phase[60];
  osc_update(bank, random, 10, 1.0f);
  EXPECT_EQ(bank.phase[60], last);
  EXPECT_NE(bank.phase[9], 0.0);
}

TEST_F(Oscillators, RetargetsPointBackwardsMoreOftenThanForwards) {
  osc_init(bank, random, 61);
  int forwards = 0, backwards = 0;
  for (int frame = 0; frame < 5000; ++frame) {
    double target[OSC_COUNT];
    for (int i = 0; i < OSC_COUNT; ++i) target[i] = bank.target[i];
    osc_update(bank, random, 61, 0.016f);
    for (int i = 0; i < OSC_COUNT; ++i) {
      // A retarget is recognised by its changed value. Its size lies in the same range as the
      // initial speeds, and its sign gives the direction.
      if (bank.target[i] == target[i]) continue;
      const double m = std::fabs(bank.target[i]);
      ASSERT_GE(m, 0.02);
      ASSERT_LT(m, 0.04);
      (bank.target[i] > 0 ? forwards : backwards)++;
    }
  }
  // Stops the test before the division below if too few retargets came. With about 3050 of them
  // the share's standard error is near 0.009, so 0.04 is a wide margin.
  ASSERT_GT(forwards + backwards, 2000);  // about 3050 expected
  const double share = static_cast<double>(forwards) / (forwards + backwards);
  EXPECT_NEAR(share, 0.45, 0.04);
}

// The amplitude is the full width of the range and the offset its bottom: (sin(phase * frequency)
// + 1) / 2 * amplitude + offset. Phase 0 with 0.9 and 0.1 gives 0.45 + 0.1 = 0.55.
struct WaveCase {
  double phase, frequency, amplitude, offset, expected;
};

TEST_F(Oscillators, WaveMapsThePhaseIntoItsRange) {
  const double half_pi = 1.5707963267948966;
  const WaveCase cases[] = {
      {0, 30, 0.9, 0.1, 0.55},           // phase 0: the middle of the range
      {half_pi / 9, 9, 0.8, -0.4, 0.4},  // sine at its top
      {-half_pi, 1, 720, -360, -360},    // sine at its bottom
      {half_pi / 5, 5, 720, 0, 720},
  };
  for (const WaveCase& c : cases) {
    bank.phase[7] = c.phase;
    EXPECT_NEAR(osc_wave(bank, 7, c.frequency, c.amplitude, c.offset), c.expected, 1e-9);
  }
}

}  // namespace
