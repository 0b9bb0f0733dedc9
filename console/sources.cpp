#include "sources.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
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

// What a folder holds: its subfolders and its sources, as paths below `top`.
// A symbolic link to a folder is not followed, so that no loop is walked.
struct FolderLook {
  std::vector<fs::path> subfolders;
  std::vector<std::string> below;
  std::vector<SourceList::Unreadable> errors;
};

void lookInto(const fs::path& folder, const fs::path& top, std::string_view extensions, FolderLook& look) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      look.subfolders.push_back(it->path());
    else if (it->is_regular_file(ignored) && endsWithExtension(it->path().filename().string(), extensions))
      look.below.push_back(it->path().lexically_relative(top).generic_string());
  }
  if (error) look.errors.push_back({folder.string(), error.message()});
}

// Gathers the sources in a folder and its subfolders on `jobs` threads, each
// looking into one folder at a time of those found and not yet looked into:
// a large tree is a few thousand folders, each a few calls to the system.
// The order comes after, from the paths.
void walk(const fs::path& top, std::string_view extensions, unsigned jobs, std::vector<std::string>& below,
          std::vector<SourceList::Unreadable>& errors) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<fs::path> waiting = {top};  // folders found and not yet looked into
  std::size_t looking = 0;                // threads looking into one
  std::vector<SourceList::Unreadable> unreadable;
  const auto lookOn = [&] {
    FolderLook look;
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return !waiting.empty() || looking == 0; });
      if (waiting.empty()) break;  // and nobody will find more
      const fs::path folder = std::move(waiting.back());
      waiting.pop_back();
      ++looking;
      lock.unlock();
      look.subfolders.clear();
      lookInto(folder, top, extensions, look);
      lock.lock();
      --looking;
      if (!look.subfolders.empty() || looking == 0) {
        std::move(look.subfolders.begin(), look.subfolders.end(), std::back_inserter(waiting));
        changed.notify_all();
      }
    }
    std::move(look.below.begin(), look.below.end(), std::back_inserter(below));
    std::move(look.errors.begin(), look.errors.end(), std::back_inserter(unreadable));
  };
  std::vector<std::thread> helpers;
  jobs = std::min(jobs, std::max(1u, std::thread::hardware_concurrency()));
  for (unsigned job = 1; job < jobs; ++job) helpers.emplace_back(lookOn);
  lookOn();
  for (std::thread& helper : helpers) helper.join();
  std::sort(unreadable.begin(), unreadable.end(),
            [](const SourceList::Unreadable& a, const SourceList::Unreadable& b) { return a.folder < b.folder; });
  std::move(unreadable.begin(), unreadable.end(), std::back_inserter(errors));
}

void addFolder(const std::string& folder, std::string_view extensions, unsigned jobs, SourceList& list) {
  std::vector<std::string> below;
  walk(folder, extensions, jobs, below, list.errors);
  if (below.empty()) list.empty.push_back(folder);
  std::sort(below.begin(), below.end());
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  for (std::string& path : below) list.sources.push_back({prefix + path, prefix + path, std::move(path)});
}

}  // namespace

SourceList ListSources(const std::vector<std::string>& arguments, std::string_view extensions, unsigned jobs) {
  SourceList list;
  list.several = arguments.size() > 1;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (argument != "-" && fs::is_directory(argument, error)) {
      list.several = true;
      addFolder(argument, extensions, jobs, list);
    } else if (argument == "-") {
      list.sources.push_back({"-", "<stdin>", "stdin"});
    } else {
      list.sources.push_back({argument, argument, fs::path(argument).filename().string()});
    }
  }
  return list;
}
