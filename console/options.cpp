/*
 * Parses a console tool's command line into Options, or into an exit status: 0 once --help or
 * --version has printed, or 2 once a usage error has been written on standard error. getopt_long
 * walks the options against a table that depends on the profile. The format options are collected
 * in the loop and resolved after it, and the arguments left over become the sources. The help text
 * also varies with the profile's marksSource and preciseScan.
 */
#include "options.h"

#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string_view>

#include "messages.h"

#ifndef ANALYZERS_VERSION
// Used when the build defines no version; --version then prints "unknown".
#define ANALYZERS_VERSION "unknown"
#endif

namespace {

// Starting at 256 keeps these codes apart from the single-character codes getopt_long returns for
// short options, such as 'h', 'o' and 'j'.
enum LongOnly : int { kVersion = 256, kUtf8, kGbk, kJson, kHtml, kDiagnostics, kSarif, kColumnUnit, kColor, kPrecise };

// A count of 1 to 1024, or nothing.
std::optional<unsigned> countOf(const char* text) {
  unsigned value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    // Testing value > 1024 before each multiplication keeps long digit strings from overflowing:
    // "99999" is rejected at its fifth digit. Signs, spaces and other characters are rejected too.
    if (*c < '0' || *c > '9' || value > 1024) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(*c - '0');
  }
  // "1025" gets through the loop as 1025 and is rejected here, and so is an empty text, which
  // leaves 0.
  if (value < 1 || value > 1024) return std::nullopt;
  return value;
}

void print(const std::string& text) { std::fputs(text.c_str(), stdout); }

void printHelp(const AnalyzerProfile& profile) {
  const std::string_view name = profile.consoleName;
  print(Say(Tr("Usage: %1 [OPTION]... FILE...\n"), {name}));
  // Tr takes a C string, so the profile's purpose must end in a NUL.
  print(std::string(Tr(profile.purpose.data())) + "\n\n");
  print(Say(Tr("FILE is a source file, a folder, or - for standard input. A folder is searched,\n"
               "with its subfolders, for the files named %1, in sorted order.\n"
               "A FILE is read as UTF-8 or UTF-16 when it says so with a byte-order mark, as\n"
               "UTF-8 when it is valid UTF-8, and as GBK (GB18030) otherwise. A FILE that\n"
               "begins with {\\rtf is rich text: its text is analysed.\n\n"),
            {profile.sourceExtensions}));
  print(Tr("  -o, --output=PATH  with one source: write to the file PATH, replaced only once\n"
           "                     complete; to PATH/NAME.txt when PATH is a folder or ends\n"
           "                     with /. With several sources or a folder: write each\n"
           "                     report to the folder PATH, at the source's path below the\n"
           "                     argument it was found under plus .txt (.html with --html).\n"
           "                     With --json, --sarif or --diagnostics, PATH is always a\n"
           "                     file. - is standard output.\n"
           "      --utf8         write the report in UTF-8 with LF line ends; the default\n"
           "                     when standard output is a terminal that takes UTF-8\n"
           "      --gbk          write the report in GBK (GB18030) with CR LF line ends, as\n"
           "                     the window exports it; the default anywhere else\n"
           "      --json         write JSON instead of the report: one object per source, on\n"
           "                     one line, with these fields:\n"
           "                       \"file\": the source, when there are several;\n"
           "                       \"lines\": the report lines as the analysis gave them;\n"
           "                       \"positions\": for each line, [line, column] where it comes\n"
           "                         from in the source, 1-based, columns counted in\n"
           "                         characters (a tab or a Chinese character is one); null\n"
           "                         for the last line;\n"));
  // The JSON field list depends on the profile. Tools that mark up the source describe their runs,
  // lexical findings and a coloured HTML page; the others say their runs are always empty and
  // report findings only with --precise.
  if (profile.marksSource)
    print(Tr("                       \"colors\": [start, length, \"navy\"|\"green\"] runs, and\n"
             "                       \"bold\": [start, length] runs of the source's mark-up, in\n"
             "                         bytes of its lines in GB18030, each followed by CR LF;\n"
             "                       \"findings\": [{\"rule\", \"line\", \"column\", \"message\"}]\n"
             "                         for each lexical error, columns in characters\n"
             "      --html         write a standalone HTML page of the source, with line\n"
             "                     numbers, comments navy, constants green and keywords bold,\n"
             "                     and its report lines linked to their places\n"));
  else
    print(Tr("                       \"colors\" and \"bold\": always [], as this check marks\n"
             "                         up nothing;\n"
             "                       with --precise, \"findings\": [{\"rule\", \"line\",\n"
             "                         \"column\", \"message\"}] for each assignment found,\n"
             "                         columns in characters\n"
             "      --html         write a standalone HTML page of the source, with line\n"
             "                     numbers and the reported lines highlighted, and the report\n"
             "                     lines linked to their places\n"));
  print(Say(Tr("      --diagnostics  write each finding as compilers write warnings, for editors\n"
               "                     to read, in UTF-8: a line\n"
               "                       FILE:LINE:COLUMN: SEVERITY: MESSAGE [%1]\n"
               "                     then the source line and a mark under the finding\n"
               "      --column-unit=UNIT  how diagnostics count columns: byte (the default: bytes\n"
               "                     of the line as the file holds them, as compilers count\n"
               "                     them and Vim takes them) or display (places on a screen,\n"
               "                     a tab reaching the next multiple of 8 and a wide\n"
               "                     character taking two, as Emacs takes them)\n"
               "      --color[=WHEN] colour the diagnostics: auto (the default: on a terminal),\n"
               "                     always or never; GCC_COLORS sets the colours as for gcc\n"
               "      --sarif        write the findings of all sources as one SARIF 2.1.0 log\n"),
            {profile.id}));
  // --precise is described only where ParseOptions also registers it, when the profile has
  // preciseScan.
  if (profile.preciseScan)
    print(Tr("      --precise      report the assignments used as the truth value of a\n"
             "                     condition of if, while, do ... while or for, as compilers\n"
             "                     warn of them, instead of every if line that holds \"=\"\n"));
  print(Tr("  -j, --jobs=N       analyse up to N sources at once (1 to 1024); by default\n"
           "                     as many as there are processors\n"
           "  -h, --help         show this help and exit\n"
           "      --version      show the version and exit\n"
           "\n"
           "Without -o everything goes to standard output; several reports there are each\n"
           "headed by a line \"==> FILE <==\". A batch that takes longer than a second\n"
           "shows how far it has come on standard error, when that is a terminal.\n"
           "\n"
           "Exit status: 0 when the sources were analysed; 1 when the only source, or\n"
           "every source of a folder, holds nothing but line breaks, or a folder holds no\n"
           "source; 2 when a source or a report could not be read or written (the other\n"
           "sources are still analysed). An empty source among others is only warned of.\n"
           "With --diagnostics and --sarif: 0 when nothing was found, 1 when something\n"
           "was, 2 on an error.\n"));
}

// Writes "NAME: message" and the hint to standard error in one fputs, and returns 2 so callers can
// pass it straight on as the exit status.
int usageError(const AnalyzerProfile& profile, const std::string& message) {
  const std::string_view name = profile.consoleName;
  std::fputs((std::string(name) + ": " + message + "\n" +
              Say(Tr("Try '%1 --help' for more information.\n"), {name}))
                 .c_str(),
             stderr);
  return 2;
}

}  // namespace

std::variant<Options, int> ParseOptions(const AnalyzerProfile& profile, int argc, char** argv) {
  // A vector, so that --precise can be appended for some profiles before the all-zero entry that
  // ends the table for getopt_long; "color" and "colour" share one code.
  std::vector<option> longOptions = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {"output", required_argument, nullptr, 'o'},
      {"utf8", no_argument, nullptr, kUtf8},
      {"gbk", no_argument, nullptr, kGbk},
      {"json", no_argument, nullptr, kJson},
      {"html", no_argument, nullptr, kHtml},
      {"diagnostics", no_argument, nullptr, kDiagnostics},
      {"sarif", no_argument, nullptr, kSarif},
      {"column-unit", required_argument, nullptr, kColumnUnit},
      {"color", optional_argument, nullptr, kColor},
      {"colour", optional_argument, nullptr, kColor},
      {"jobs", required_argument, nullptr, 'j'},
  };
  if (profile.preciseScan) longOptions.push_back({"precise", no_argument, nullptr, kPrecise});
  longOptions.push_back({nullptr, 0, nullptr, 0});

  Options options;
  std::vector<OutputForm> forms;
  std::optional<OutputForm> report;
  opterr = 0;  // the messages are ours
  optind = 0;  // start afresh
  while (true) {
    // The leading ':' makes a missing value for -o or -j come back as ':' instead of '?', so it
    // gets its own message below.
    const int option = getopt_long(argc, argv, ":ho:j:", longOptions.data(), nullptr);
    if (option == -1) break;
    // optarg is null for options without a value, and for --color without "=WHEN"; the empty
    // string then stands for "always".
    const std::string value = optarg != nullptr ? optarg : "";
    switch (option) {
      // --help and --version end parsing at once with status 0, whatever else is on the command
      // line.
      case 'h': printHelp(profile); return 0;
      case kVersion: std::printf("%s %s\n", profile.consoleName.data(), ANALYZERS_VERSION); return 0;
      case 'o':
        if (value.empty()) return usageError(profile, Tr("the report's name is empty"));
        options.output = value;
        break;
      case 'j':
        // getopt_long always supplies optarg here, since jobs takes a required argument.
        if (const std::optional<unsigned> jobs = countOf(optarg))
          options.jobs = *jobs;
        else
          return usageError(profile, Say(Tr("'%1' is no count of jobs (1 to 1024)"), {value}));
        break;
      // --utf8 and --gbk only choose how the text report is encoded; the last one given wins, and
      // any form chosen by --json, --html, --diagnostics or --sarif overrides them.
      case kUtf8: report = OutputForm::Utf8Report; break;
      case kGbk: report = OutputForm::Report; break;
      // Forms are collected rather than overwritten, so that two of them, even the same one twice,
      // are caught after the loop.
      case kJson: forms.push_back(OutputForm::Json); break;
      case kHtml: forms.push_back(OutputForm::Html); break;
      case kDiagnostics: forms.push_back(OutputForm::Diagnostics); break;
      case kSarif: forms.push_back(OutputForm::Sarif); break;
      case kPrecise: options.precise = true; break;
      case kColumnUnit:
        if (value == "byte")
          options.columns = ColumnUnit::Byte;
        else if (value == "display")
          options.columns = ColumnUnit::Display;
        else
          return usageError(profile, Say(Tr("'%1' is no column unit: byte or display"), {value}));
        break;
      case kColor:
        if (value.empty() || value == "always")
          options.color = Color::Always;
        else if (value == "never")
          options.color = Color::Never;
        else if (value == "auto")
          options.color = Color::Auto;
        else
          return usageError(profile, Say(Tr("'%1' is no colour choice: auto, always or never"), {value}));
        break;
      // The message quotes argv[optind - 1], the command-line word getopt_long has just consumed.
      case ':': return usageError(profile, Say(Tr("option '%1' needs a value"), {argv[optind - 1]}));
      default: return usageError(profile, Say(Tr("unknown option '%1'"), {argv[optind - 1]}));
    }
  }
  // "--json --html" ends here with status 2, while "--json --utf8" passes and the JSON form is
  // used.
  if (forms.size() > 1) return usageError(profile, Tr("choose one of --json, --html, --diagnostics and --sarif"));
  // Records whether --utf8 or --gbk was given; the form alone cannot tell, because Report is also
  // what is chosen when neither is.
  options.formSaid = report.has_value();
  // With no options the form is Report; "--gbk" also gives Report, with formSaid set; "--utf8
  // --sarif" gives Sarif.
  options.form = !forms.empty() ? forms.front() : report.value_or(OutputForm::Report);
  // "-o -" stands for standard output and is kept as no output path, exactly as if -o had not been
  // given.
  if (options.output == "-") options.output.reset();
  // GNU getopt_long moves non-option arguments to the end, so every source sits from optind on; a
  // "-" stays as a source and stands for standard input.
  for (int i = optind; i < argc; ++i) options.sources.emplace_back(argv[i]);
  if (options.sources.empty()) return usageError(profile, Tr("no source file given"));
  return options;
}
