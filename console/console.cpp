#include "console.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "files.h"
#include "json_report.h"
#include "report.h"
#include "rtf_reader.h"
#include "rtf_source.h"
#include "analysed_text.h"
#include "marks.h"

#ifndef ANALYZERS_VERSION
#define ANALYZERS_VERSION "unknown"
#endif

namespace {

// Sources above this size are refused before they are read.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{2} << 30;

constexpr int kAnalysed = 0;
constexpr int kNothingToAnalyse = 1;
constexpr int kFailed = 2;

struct Options {
  std::string source;              // "-" for standard input
  std::optional<std::string> output;  // standard output when absent
  bool utf8 = false;
  bool json = false;
};

class Console {
 public:
  explicit Console(const AnalyzerProfile& profile) : profile_(profile) {}

  int run(int argc, char** argv) {
    std::optional<Options> options;
    const int status = parse(argc, argv, options);
    if (!options) return status;
    return analyse(*options);
  }

 private:
  // Fills options, or returns the status to exit with (help, version, usage error).
  int parse(int argc, char** argv, std::optional<Options>& options) {
    Options parsed;
    bool haveSource = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (!optionsEnded && (arg == "-h" || arg == "--help")) {
        printHelp();
        return kAnalysed;
      }
      if (!optionsEnded && arg == "--version") {
        std::printf("%s %s\n", profile_.consoleName.data(), ANALYZERS_VERSION);
        return kAnalysed;
      }
      if (!optionsEnded && (arg == "-o" || arg == "--output")) {
        if (i + 1 == argc) return usageError("option '" + arg + "' needs a file name");
        parsed.output = argv[++i];
      } else if (!optionsEnded && arg.starts_with("--output=")) {
        parsed.output = arg.substr(9);
      } else if (!optionsEnded && arg == "--utf8") {
        parsed.utf8 = true;
      } else if (!optionsEnded && arg == "--json") {
        parsed.json = true;
      } else if (!optionsEnded && arg == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
        return usageError("unknown option '" + arg + "'");
      } else if (haveSource) {
        return usageError("only one source file can be analysed at a time");
      } else {
        parsed.source = arg;
        haveSource = true;
      }
    }
    if (!haveSource) return usageError("no source file given");
    if (parsed.output && parsed.output->empty()) return usageError("the report file name is empty");
    options = std::move(parsed);
    return kAnalysed;
  }

  int analyse(const Options& options) {
    const std::string sourceName = options.source == "-" ? "standard input" : "'" + options.source + "'";
    SourceFile source = options.source == "-" ? ReadDescriptor(STDIN_FILENO, kMaxSourceBytes)
                                              : ReadSourceFile(options.source, kMaxSourceBytes);
    if (source.failure == SourceFile::Failure::CannotOpen)
      return failure("cannot open " + sourceName + ": " + source.cause);
    if (source.failure == SourceFile::Failure::CannotRead)
      return failure("cannot read " + sourceName + ": " + source.cause);

    std::optional<std::string> text =
        LooksLikeRtf(source.bytes) ? AnalysedTextOfRtf(source.bytes) : AnalysedTextOfSource(source.bytes);
    std::string().swap(source.bytes);  // the file is no longer needed
    if (!text) return failure(sourceName + " is not a text file: it holds NUL bytes");
    if (HoldsOnlyLineBreaks(*text)) {
      // "请输入源代码": there is no source to analyse.
      std::fputs("\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5\xE6\xBA\x90\xE4\xBB\xA3\xE7\xA0\x81\n", stderr);
      return kNothingToAnalyse;
    }

    if (!options.output) {
      DescriptorOutput out(STDOUT_FILENO);
      report(options, *text, out);
      if (!out.flush()) return failure("cannot write standard output: " + std::string(std::strerror(out.error())));
      return kAnalysed;
    }
    SafeFile file(*options.output);
    if (file.isOpen()) report(options, *text, file);
    if (!file.commit()) {
      const std::string verb = file.failure() == SafeFile::Failure::WriteError ? "write" : "create";
      return failure("cannot " + verb + " '" + *options.output + "': " + file.cause());
    }
    return kAnalysed;
  }

  void report(const Options& options, std::string_view text, ByteOutput& out) {
    if (options.json) {
      JsonReport json(out);
      MarkResolver marks;
      WholeText whole(text);
      profile_.scan(whole, json, marks);
      json.finish(marks);
    } else {
      ReportWriter writer(out, options.utf8 ? ReportForm::Utf8 : ReportForm::Gb18030);
      NoMarks noMarks;
      WholeText whole(text);
      profile_.scan(whole, writer, noMarks);
    }
  }

  void printHelp() const {
    std::printf(
        "Usage: %s [OPTION]... FILE\n"
        "%s\n"
        "\n"
        "FILE is read as UTF-8 or UTF-16 when it says so with a byte-order mark, as\n"
        "UTF-8 when it is valid UTF-8, and as GBK (GB18030) otherwise. A FILE that\n"
        "begins with {\\rtf is rich text: its text is analysed. With FILE -,\n"
        "standard input is read.\n"
        "\n"
        "  -o, --output REPORT  write the report to the file REPORT, replaced only\n"
        "                       once it is complete\n"
        "      --utf8           write UTF-8 with LF line ends instead of GBK with\n"
        "                       CR LF: use it to read the report in a Linux terminal\n"
        "      --json           write one JSON object: the report lines and the\n"
        "                       mark-up of the analysed text\n"
        "  -h, --help           show this help and exit\n"
        "      --version        show the version and exit\n"
        "\n"
        "Without -o the report goes to standard output, as GBK text with CR LF line\n"
        "ends, as the desktop program exports it.\n"
        "\n"
        "Exit status: 0 when the source was analysed, 1 when it holds nothing but\n"
        "line breaks, 2 when it or the report could not be read or written.\n",
        profile_.consoleName.data(), profile_.purpose.data());
  }

  int usageError(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", profile_.consoleName.data(),
                 message.c_str(), profile_.consoleName.data());
    return kFailed;
  }

  int failure(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", profile_.consoleName.data(), message.c_str());
    return kFailed;
  }

  const AnalyzerProfile& profile_;
};

}  // namespace

int RunConsole(const AnalyzerProfile& profile, int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  return Console(profile).run(argc, argv);
}
