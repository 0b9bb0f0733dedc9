// The precise check on real code: the GNU C library, which is built with
// -Wall -Werror, so that gcc -Wparentheses finds nothing in it, but for the
// Hurd's code, which its makefile builds with -Wno-parentheses because it
// writes "if (err = call (...))" on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysed_text.h"
#include "analysis.h"
#include "condition_check.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = C_LIBRARY_SOURCES;

// The places of the findings in one source file, "line:column".
std::vector<std::string> findingsIn(const fs::path& file) {
  const std::optional<std::string> text = AnalysedTextOfSource(ReadFileBytes(file.string()));
  if (!text) return {"not text"};
  const std::optional<Analysis> analysis = Analyse(*text, kConditionScan, {.places = true});
  std::vector<std::string> places;
  for (const SourcePlace& place : analysis->findingPlaces)
    places.push_back(std::to_string(place.line) + ":" + std::to_string(place.column));
  return places;
}

// The folders that the C library's makefiles build with -Wno-parentheses.
bool BuiltWithoutParenthesesWarnings(const fs::path& relative) {
  const std::string path = relative.generic_string();
  return path.starts_with("hurd/") || path.starts_with("mach/") || path.starts_with("sysdeps/mach/");
}

TEST(ConditionCheckOnTheCLibrary, FindsNothingWhereGccWarnsOfNothing) {
  ASSERT_TRUE(fs::is_regular_file(kSources / "hurd" / "hurdexec.c")) << "no C library sources in " << kSources;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
    const fs::path& file = entry.path();
    if (!entry.is_regular_file() || (file.extension() != ".c" && file.extension() != ".h")) continue;
    const fs::path relative = file.lexically_relative(kSources);
    if (BuiltWithoutParenthesesWarnings(relative)) continue;
    ++files;
    const std::vector<std::string> found = findingsIn(file);
    EXPECT_TRUE(found.empty()) << relative.string() << ": " << testing::PrintToString(found);
  }
  EXPECT_GT(files, 10000u);
}

// Where the warning is off, the assignments it would warn of are there, and
// the check finds them: "if (err = __argz_create (argv, &args, &argslen))".
TEST(ConditionCheckOnTheCLibrary, FindsTheHurdsAssignmentsInConditions) {
  EXPECT_EQ(findingsIn(kSources / "hurd" / "hurdexec.c"),
            (std::vector<std::string>{"92:16", "96:16", "105:10", "379:12"}));
}

}  // namespace
