#include "options.h"

#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string_view>

#ifndef ANALYZERS_VERSION
#define ANALYZERS_VERSION "unknown"
#endif

namespace {

enum LongOnly : int { kVersion = 256, kUtf8, kJson, kHtml, kDiagnostics };

// A count of 1 to 1024, or nothing.
std::optional<unsigned> countOf(const char* text) {
  unsigned value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || value > 1024) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(*c - '0');
  }
  if (value < 1 || value > 1024) return std::nullopt;
  return value;
}

void printHelp(const AnalyzerProfile& profile) {
  const char* name = profile.consoleName.data();
  std::printf(
      "Usage: %s [OPTION]... FILE...\n"
      "%s\n"
      "\n"
      "FILE is a source file, a folder, or - for standard input. A folder is searched,\n"
      "with its subfolders, for the files named %s, in sorted order.\n"
      "A FILE is read as UTF-8 or UTF-16 when it says so with a byte-order mark, as\n"
      "UTF-8 when it is valid UTF-8, and as GBK (GB18030) otherwise. A FILE that\n"
      "begins with {\\rtf is rich text: its text is analysed.\n"
      "\n"
      "  -o, --output=PATH  with one source: write to the file PATH, replaced only once\n"
      "                     complete; with several sources or a folder: write each\n"
      "                     report to the folder PATH, at the source's path below the\n"
      "                     argument it was found under plus .txt (.html with --html).\n"
      "                     With --json or --diagnostics, PATH is always a file.\n"
      "      --utf8         write the report in UTF-8 with LF line ends instead of GBK\n"
      "                     with CR LF: use it to read the report in a Linux terminal\n"
      "      --json         write JSON instead of the report: one object per source, on\n"
      "                     one line, with these fields:\n"
      "                       \"file\": the source, when there are several;\n"
      "                       \"lines\": the report lines as the analysis gave them;\n"
      "                       \"positions\": for each line, [line, column] where it comes\n"
      "                         from in the source, 1-based, columns counted in\n"
      "                         characters (a tab or a Chinese character is one); null\n"
      "                         for the last line;\n",
      name, profile.purpose.data(), profile.sourceExtensions.data());
  if (profile.marksSource)
    std::printf(
        "                       \"colors\": [start, length, \"navy\"|\"green\"] runs, and\n"
        "                       \"bold\": [start, length] runs of the source's mark-up, in\n"
        "                         bytes of its lines in GB18030, each followed by CR LF\n"
        "      --html         write a standalone HTML page of the source, with line\n"
        "                     numbers, comments navy, constants green and keywords bold,\n"
        "                     and its report lines linked to their places\n");
  else
    std::printf(
        "                       \"colors\" and \"bold\": always [], as this check marks\n"
        "                         up nothing\n"
        "      --html         write a standalone HTML page of the source, with line\n"
        "                     numbers and the reported lines highlighted, and the report\n"
        "                     lines linked to their places\n");
  std::printf(
      "      --diagnostics  write each finding as compilers write warnings, for editors\n"
      "                     to read, in UTF-8: a line\n"
      "                       FILE:LINE:COL: SEVERITY: MESSAGE [%s]\n"
      "                     then the source line and a mark under the finding\n",
      profile.id.data());
  std::printf(
      "  -j, --jobs=N       analyse up to N sources at once (1 to 1024); by default\n"
      "                     as many as there are processors\n"
      "  -h, --help         show this help and exit\n"
      "      --version      show the version and exit\n"
      "\n"
      "Without -o everything goes to standard output; several reports there are each\n"
      "headed by a line \"==> FILE <==\".\n"
      "\n"
      "Exit status: 0 when every source was analysed; 1 when a source holds nothing\n"
      "but line breaks; 2 when a source or a report could not be read or written\n"
      "(the other sources are still analysed).\n");
  std::printf("With --diagnostics: 0 when nothing was found, 1 when something was, 2 on an error.\n");
}

int usageError(const AnalyzerProfile& profile, const std::string& message) {
  const char* name = profile.consoleName.data();
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name, message.c_str(), name);
  return 2;
}

}  // namespace

std::variant<Options, int> ParseOptions(const AnalyzerProfile& profile, int argc, char** argv) {
  std::vector<option> longOptions = {
      {"help", no_argument, nullptr, 'h'},  {"version", no_argument, nullptr, kVersion},
      {"output", required_argument, nullptr, 'o'}, {"utf8", no_argument, nullptr, kUtf8},
      {"json", no_argument, nullptr, kJson}, {"html", no_argument, nullptr, kHtml},
      {"jobs", required_argument, nullptr, 'j'}, {"diagnostics", no_argument, nullptr, kDiagnostics},
      {nullptr, 0, nullptr, 0},
  };

  Options options;
  bool utf8 = false;
  std::vector<OutputForm> forms;
  opterr = 0;  // the messages are ours
  optind = 0;  // start afresh
  while (true) {
    const int option = getopt_long(argc, argv, ":ho:j:", longOptions.data(), nullptr);
    if (option == -1) break;
    switch (option) {
      case 'h': printHelp(profile); return 0;
      case kVersion: std::printf("%s %s\n", profile.consoleName.data(), ANALYZERS_VERSION); return 0;
      case 'o':
        if (*optarg == '\0') return usageError(profile, "the report's name is empty");
        options.output = optarg;
        break;
      case 'j':
        if (const std::optional<unsigned> jobs = countOf(optarg))
          options.jobs = *jobs;
        else
          return usageError(profile, "'" + std::string(optarg) + "' is no count of jobs (1 to 1024)");
        break;
      case kUtf8: utf8 = true; break;
      case kJson: forms.push_back(OutputForm::Json); break;
      case kHtml: forms.push_back(OutputForm::Html); break;
      case kDiagnostics: forms.push_back(OutputForm::Diagnostics); break;
      case ':': return usageError(profile, "option '" + std::string(argv[optind - 1]) + "' needs a value");
      default: return usageError(profile, "unknown option '" + std::string(argv[optind - 1]) + "'");
    }
  }
  if (forms.size() > 1) return usageError(profile, "choose one of --json, --html and --diagnostics");
  options.form = !forms.empty() ? forms.front() : utf8 ? OutputForm::Utf8Report : OutputForm::Report;
  for (int i = optind; i < argc; ++i) options.sources.emplace_back(argv[i]);
  if (options.sources.empty()) return usageError(profile, "no source file given");
  return options;
}
