#pragma once

#include <string>
#include <string_view>
#include <vector>

// The sources that a console tool's arguments name.
struct Source {
  std::string path;        // to open; "-" for standard input
  std::string name;        // to show: the argument, or the folder joined to the path below it
  std::string reportName;  // the path below the argument it was found under: "sub/prog.pas"
};

struct SourceList {
  std::vector<Source> sources;
  struct Unreadable {
    std::string folder;
    std::string cause;
  };
  std::vector<Unreadable> errors;   // folders that could not be read
  std::vector<std::string> empty;   // folders that hold no source
  bool several = false;             // more than one argument, or a folder
};

// A file argument is a source as it stands, also when it does not exist (the
// failure comes when it is opened). A folder is searched with its subfolders
// for regular files whose names end with one of `extensions` (such as ".pas
// .pp", compared without case), in the order of their paths below it, on
// `jobs` threads; the folders that cannot be read come in the order of
// their paths too.
//   "src" holding b.pas, a/x.pas  ->  src/a/x.pas, src/b.pas
SourceList ListSources(const std::vector<std::string>& arguments, std::string_view extensions, unsigned jobs = 1);
