// The C++ runtime's message for an exception nobody caught names its type as the compiler spells
// it, without the runtime's name demangler: the shipped programs have no console to show the
// message on, and the demangler alone is some 45 KB of each program. Every Windows program of
// ours links with --wrap=__cxa_demangle (cmake/Velmora.cmake), which sends the runtime here.
#include <cstddef>

extern "C" char* __wrap___cxa_demangle(const char*, char*, std::size_t*, int* status) {
  if (status != nullptr) *status = -2;  // "not a name it can demangle": the message keeps it as is
  return nullptr;
}
