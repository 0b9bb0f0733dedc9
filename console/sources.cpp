#include "sources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithExtension(const std::string& name, std::string_view extensions) {
  std::size_t begin = 0;
  while (begin < extensions.size()) {
    std::size_t end = extensions.find(' ', begin);
    if (end == std::string_view::npos) end = extensions.size();
    const std::string_view extension = extensions.substr(begin, end - begin);
    if (!extension.empty() && name.size() > extension.size() &&
        std::equal(extension.rbegin(), extension.rend(), name.rbegin(),
                   [](char a, char b) { return lower(a) == lower(b); }))
      return true;
    begin = end + 1;
  }
  return false;
}

// Gathers the sources in a folder and its subfolders, as paths below `top`.
// A symbolic link to a folder is not followed, so that no loop is walked.
void walk(const fs::path& folder, const fs::path& top, std::string_view extensions,
          std::vector<std::string>& below, std::vector<SourceList::Unreadable>& errors) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      walk(it->path(), top, extensions, below, errors);
    else if (it->is_regular_file(ignored) && endsWithExtension(it->path().filename().string(), extensions))
      below.push_back(it->path().lexically_relative(top).generic_string());
  }
  if (error) errors.push_back({folder.string(), error.message()});
}

void addFolder(const std::string& folder, std::string_view extensions, SourceList& list) {
  std::vector<std::string> below;
  walk(folder, folder, extensions, below, list.errors);
  if (below.empty()) list.empty.push_back(folder);
  std::sort(below.begin(), below.end());
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  for (std::string& path : below) list.sources.push_back({prefix + path, prefix + path, std::move(path)});
}

}  // namespace

SourceList ListSources(const std::vector<std::string>& arguments, std::string_view extensions) {
  SourceList list;
  list.several = arguments.size() > 1;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (argument != "-" && fs::is_directory(argument, error)) {
      list.several = true;
      addFolder(argument, extensions, list);
    } else if (argument == "-") {
      list.sources.push_back({"-", "<stdin>", "stdin"});
    } else {
      list.sources.push_back({argument, argument, fs::path(argument).filename().string()});
    }
  }
  return list;
}
