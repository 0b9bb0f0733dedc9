#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "program_start.h"
#include "support.h"

namespace {

// Under AddressSanitizer the allocator is the sanitizer's: the C library's
// tunables and settings change nothing of it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kLibcAllocator = false;
#else
constexpr bool kLibcAllocator = true;
#endif

TEST(ProgramStart, TunablesAskForThemOnceAndKeepTheRest) {
  const struct {
    const char* current;
    std::optional<std::string> wanted;
  } cases[] = {
      {nullptr, "glibc.malloc.hugetlb=1"},
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.tcache_count=7", "glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.check=3:glibc.rtld.nns=4", "glibc.malloc.check=3:glibc.rtld.nns=4:glibc.malloc.hugetlb=1"},
      // Said already, either way: left as it is.
      {"glibc.malloc.hugetlb=1", std::nullopt},
      {"glibc.malloc.hugetlb=0", std::nullopt},
      {"glibc.malloc.check=3:glibc.malloc.hugetlb=0", std::nullopt},
      {"glibc.malloc.hugetlb=2:glibc.malloc.check=3", std::nullopt},
      // Names that only begin or end like it are others.
      {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
      {"xglibc.malloc.hugetlb=0", "xglibc.malloc.hugetlb=0:glibc.malloc.hugetlb=1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TunablesWithHugePages(c.current), c.wanted) << (c.current != nullptr ? c.current : "unset");
}

TEST(ProgramStart, AskedForOnlyWhereTheSystemGivesThemWhenAsked) {
  EXPECT_TRUE(HugePagesWhenAsked("always [madvise] never\n"));
  EXPECT_FALSE(HugePagesWhenAsked("[always] madvise never\n"));  // every program has them
  EXPECT_FALSE(HugePagesWhenAsked("always madvise [never]\n"));
  EXPECT_FALSE(HugePagesWhenAsked(""));  // no such setting
}

// The probe's output for a value of GLIBC_TUNABLES (null: unset).
std::string ProbeWith(const char* tunables) {
  const char* saved = std::getenv("GLIBC_TUNABLES");
  const std::optional<std::string> kept = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  if (tunables != nullptr)
    setenv("GLIBC_TUNABLES", tunables, 1);
  else
    unsetenv("GLIBC_TUNABLES");
  const RunResult run = RunProgram(PROGRAM_START_PROBE, {"a", "b c"});
  if (kept)
    setenv("GLIBC_TUNABLES", kept->c_str(), 1);
  else
    unsetenv("GLIBC_TUNABLES");
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

bool SystemGivesThemWhenAsked() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  return HugePagesWhenAsked(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

TEST(ProgramStart, AProgramStartsAgainWithThemAndItsArguments) {
  if (!SystemGivesThemWhenAsked()) GTEST_SKIP() << "transparent huge pages are not in madvise mode here";
  const std::string out = ProbeWith(nullptr);
  EXPECT_NE(out.find("tunables: glibc.malloc.hugetlb=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("arguments: a|b c\n"), std::string::npos) << out;
  if (kLibcAllocator) {
    EXPECT_EQ(out.find("huge kB: 0\n"), std::string::npos) << out;  // its fresh memory came in huge pages
  }
  EXPECT_NE(out.find("name: program_start_p\n"), std::string::npos) << out;  // its own, cut to 15 bytes

  EXPECT_NE(ProbeWith("glibc.malloc.tcache_count=7").find("tunables: glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=1\n"),
            std::string::npos);
}

TEST(ProgramStart, LargeBlocksAreHandedBackAtOnceWhateverWasFreedBefore) {
  if (!kLibcAllocator) GTEST_SKIP() << "the allocator is the sanitizer's";
  // The allocator would keep a block of 2 MB in its heap once one of 20 MB
  // has been freed.
  EXPECT_NE(ProbeWith("glibc.malloc.hugetlb=0").find("2 MB after 20 MB freed: mapped\n"), std::string::npos);
}

TEST(ProgramStart, AProgramToldNotToUseThemRunsAsStarted) {
  const std::string out = ProbeWith("glibc.malloc.hugetlb=0");
  EXPECT_NE(out.find("tunables: glibc.malloc.hugetlb=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("arguments: a|b c\n"), std::string::npos) << out;
  if (SystemGivesThemWhenAsked()) {
    EXPECT_NE(out.find("huge kB: 0\n"), std::string::npos) << out;
  }
}

}  // namespace
