// A fuzz target that fails on one input only, "an old find", which no fuzzer reaches by mutation
// (it is known by a hash): the fixture of the test that an old find left in a corpus folder does
// not fail later runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

constexpr std::uint64_t kOldFind = fnv1a("an old find");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (fnv1a(std::string_view(reinterpret_cast<const char*>(data), size)) == kOldFind) std::abort();
  return 0;
}
