// Writes the web page of a source file, scanned as a console tool scans it,
// for the tests that look at a page in a browser and a validator:
//   html_page_sample pascal|c SOURCE OUT.html
// The title is the source's file name; the C check highlights its findings.
// Exits 0 when the page is written, 2 on any failure.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "analysed_text.h"
#include "files.h"
#include "html_page.h"
#include "line_list.h"
#include "marks.h"
#include "scan_if.h"
#include "scan_pascal.h"

int main(int argc, char** argv) {
  const std::string_view language = argc == 4 ? argv[1] : "";
  if (language != "pascal" && language != "c") {
    std::fputs("usage: html_page_sample pascal|c SOURCE OUT.html\n", stderr);
    return 2;
  }
  const std::string sourcePath = argv[2];
  const SourceFile source = ReadSourceFile(sourcePath, std::uint64_t{1} << 30);
  if (source.failure != SourceFile::Failure::None) {
    std::fprintf(stderr, "cannot read %s: %s\n", sourcePath.c_str(), source.cause.c_str());
    return 2;
  }
  const std::optional<std::string> text = AnalysedTextOfSource(source.bytes);
  if (!text) {
    std::fprintf(stderr, "%s is not a text file\n", sourcePath.c_str());
    return 2;
  }

  LineList lines;
  MarkResolver marks;
  if (language == "pascal")
    ScanPascal(*text, lines, marks);
  else
    ScanIfConditions(*text, lines);

  const std::size_t slash = sourcePath.rfind('/');
  const std::string title = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
  SafeFile page(argv[3]);
  if (page.isOpen())
    WriteHtmlPage(
        {.title = title, .analysedText = *text, .marks = marks, .lines = lines, .highlightFindings = language == "c"},
        page);
  if (!page.commit()) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[3], page.cause().c_str());
    return 2;
  }
  return 0;
}
