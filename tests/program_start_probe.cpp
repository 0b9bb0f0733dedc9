// A window program's start, and nothing else: restarts with huge pages asked
// for and has large blocks handed back at once; then writes 64 MB of fresh
// memory, frees a block of 20 MB and takes one of 2 MB, and prints what it
// started with and what it got, one "name: value" a line:
//   tunables: glibc.malloc.hugetlb=1     (or "unset")
//   arguments: a|b c                     (its own, joined by '|')
//   huge kB: 61440                       (the process's anonymous huge pages)
//   name: program_start_p                (the process's name, as ps shows it)
//   2 MB after 20 MB freed: mapped       (on its own; or "kept", in the heap)
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "program_start.h"

namespace {

// Keeps the compiler from leaving out a block that is only taken and freed.
void Keep(void* block) { asm volatile("" : : "r"(block) : "memory"); }

}  // namespace

int main(int argc, char** argv) {
  RestartWithHugePages(argv);
  ReturnLargeBlocksAtOnce();
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  auto* memory = static_cast<char*>(std::malloc(kBytes));
  if (memory == nullptr) return 1;
  std::memset(memory, 1, kBytes);

  long hugeKilobytes = 0;
  std::ifstream rollup("/proc/self/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("AnonHugePages:", 0) == 0) hugeKilobytes = std::stol(line.substr(14));

  const char* tunables = std::getenv("GLIBC_TUNABLES");
  std::printf("tunables: %s\n", tunables != nullptr ? tunables : "unset");
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? "|" : "") + std::string(argv[i]);
  std::printf("arguments: %s\n", arguments.c_str());
  std::printf("huge kB: %ld\n", hugeKilobytes);
  std::ifstream name("/proc/self/comm");
  std::string comm;
  std::getline(name, comm);
  std::printf("name: %s\n", comm.c_str());
  std::free(memory);

  void* large = std::malloc(std::size_t{20} << 20);
  Keep(large);
  std::free(large);
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  void* block = std::malloc(std::size_t{2} << 20);
  Keep(block);
  const bool mapped = mallinfo2().hblkhd > mappedBefore;
  std::printf("2 MB after 20 MB freed: %s\n", mapped ? "mapped" : "kept");
  std::free(block);
  return 0;
}
