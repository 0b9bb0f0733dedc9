#include "program_start.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr char kVariable[] = "GLIBC_TUNABLES";
constexpr std::string_view kName = "glibc.malloc.hugetlb";
constexpr char kSetting[] = "/sys/kernel/mm/transparent_hugepage/enabled";

// Whether a list of tunables ("name=value" joined by ':') names ours.
bool NamesHugePages(std::string_view tunables) {
  while (!tunables.empty()) {
    const std::size_t colon = tunables.find(':');
    const std::string_view item = tunables.substr(0, colon);
    if (item.substr(0, item.find('=')) == kName) return true;
    if (colon == std::string_view::npos) break;
    tunables.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

std::optional<std::string> TunablesWithHugePages(const char* current) {
  const std::string_view tunables = current != nullptr ? current : "";
  if (NamesHugePages(tunables)) return std::nullopt;
  std::string wanted(tunables);
  if (!wanted.empty()) wanted += ':';
  wanted += kName;
  wanted += "=1";
  return wanted;
}

bool HugePagesWhenAsked(std::string_view setting) { return setting.find("[madvise]") != std::string_view::npos; }

void RestartWithHugePages(char** argv) {
  const char* current = std::getenv(kVariable);
  const std::optional<std::string> wanted = TunablesWithHugePages(current);
  if (!wanted) return;
  std::ifstream file(kSetting);
  const std::string setting{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!HugePagesWhenAsked(setting)) return;
  const std::string before = current != nullptr ? current : "";
  if (setenv(kVariable, wanted->c_str(), 1) != 0) return;
  // The program's own file by its name, which the process is known by
  // (in ps, top, pkill), not by the link to it.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) execv(program.c_str(), argv);
  // Could not start again: on as started, the variable as it was.
  if (current != nullptr)
    setenv(kVariable, before.c_str(), 1);
  else
    unsetenv(kVariable);
}

void ReturnLargeBlocksAtOnce() { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); }
