// The scene's per-frame arithmetic without drawing: one update of the 61 oscillators, the 106 wave
// evaluations (camera 3, spheres 15, lights 88) and the light colour records. Every allocation
// made while the frames run is counted: operator new in every form, and malloc, calloc and realloc
// as called from our code (linked with --wrap).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "renderer/scene_parts.h"

namespace {

std::atomic<long> allocations{0};

void frame_logic(SceneState& scene, float dt) {
  osc_update(scene.bank, scene.random, scene.bank.count, dt);
  const OscillatorBank& bank = scene.bank;

  double sum = osc_wave(bank, 4, 9, 0.8, -0.4) + osc_wave(bank, 5, 9, 0.8, -0.4) + osc_wave(bank, 6, 9, 0.5, 1.5);
  for (int n = 0; n < 5; ++n) {
    const int i = 11 + 3 * n;
    sum += osc_wave(bank, i - 1, 1, 720, -360) + osc_wave(bank, i, 1, 720, -360) + osc_wave(bank, i + 1, 1, 720, -360);
  }
  for (int f = 0; f < 8; ++f) {
    float ambient[4], diffuse[4], specular[4];
    light_colours(bank, f, 0.3f, 0.6f, 0.9f, scene.level, ambient, diffuse, specular);
    benchmark::DoNotOptimize(ambient);
    benchmark::DoNotOptimize(diffuse);
    benchmark::DoNotOptimize(specular);
    const int base = 20 + 5 * f;
    sum += osc_wave(bank, base + 3, 5, 720, 0) + osc_wave(bank, base + 4, 5, 720, 0);
  }
  benchmark::DoNotOptimize(sum);
}

void BM_SceneFrameLogic(benchmark::State& state) {
  SceneState scene;
  osc_init(scene.bank, scene.random, 61);
  const long before = allocations.load();
  for (auto _ : state) frame_logic(scene, 1.0f / 60);
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before),
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneFrameLogic)->Repetitions(15)->ReportAggregatesOnly(true);

// The counter's own check: one small vector per iteration must show as one allocation.
void BM_CountingAllocatorSeesAnAllocation(benchmark::State& state) {
  const long before = allocations.load();
  for (auto _ : state) {
    std::vector<int> v(4);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before),
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CountingAllocatorSeesAnAllocation);

}  // namespace

// The replacement operators below pair malloc with free; the compiler cannot see that through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

extern "C" void* __real_malloc(std::size_t);

static void* counted(std::size_t size) {
  ++allocations;
  return __real_malloc(size ? size : 1);
}

void* operator new(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

extern "C" {
void* __real_calloc(std::size_t, std::size_t);
void* __real_realloc(void*, std::size_t);
void* __wrap_malloc(std::size_t size) {
  ++allocations;
  return __real_malloc(size);
}
void* __wrap_calloc(std::size_t n, std::size_t size) {
  ++allocations;
  return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, std::size_t size) {
  ++allocations;
  return __real_realloc(p, size);
}
}

BENCHMARK_MAIN();
