/*
 * End-to-end tests of two console programs: paslex-cli, which lists Pascal tokens with their
 * classes, and ceqcheck-cli, the C "=" condition check. Their paths come in as PASLEX_CLI and
 * CEQCHECK_CLI. Each test starts a program through RunProgram, with arguments, optional standard
 * input and an optional file-size limit, then checks the status, standard output, standard error,
 * peak memory and the files left behind. The tests cover the report forms (Gbk with CR LF by
 * default, --utf8, --json, --diagnostics, --sarif, --html, --precise), the decoding of GBK, UTF-8,
 * UTF-16 and rich text, and refusals of bad sources and outputs. They also cover batches over
 * folders, whose results keep source order at any job count.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

using Result = RunResult;

// Runs with no file-size limit; the test that needs one calls RunProgram directly.
Result run(const std::string& program, std::vector<std::string> args, const std::string& input = "") {
  return RunProgram(program, std::move(args), input);
}

// Paths fixed at build time by the build's definitions.
const std::string kPaslex = PASLEX_CLI;
const std::string kCeqcheck = CEQCHECK_CLI;

// The default report: each token, three spaces and its class, then the closing line, all in Gbk
// with CR LF.
TEST(PaslexCli, WritesTheReportAsTheWindowExportsIt) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "x:=1;\n");
  const Result result = run(kPaslex, {dir.file("p.pas")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Gbk("x   标识符\r\n:=   赋值运算符\r\n1   常数\r\n;   分隔符\r\n分析完毕！\r\n"));
  EXPECT_EQ(result.err, "");
}

// The existing r.txt is replaced, standard output stays empty, and the file's bytes equal what
// standard output gives without -o.
TEST(PaslexCli, ReportFileIsTheSameAsStandardOutput) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "{注释} s := 'abc\r\nbegin end.\r\n");
  WriteFileBytes(dir.file("r.txt"), "an older report");
  const Result toFile = run(kPaslex, {"-o", dir.file("r.txt"), dir.file("p.pas")});
  const Result toOutput = run(kPaslex, {dir.file("p.pas")});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadFileBytes(dir.file("r.txt")), toOutput.out);
  // The wrongly quoted string holds a CR: it shows, and is saved, as two lines.
  EXPECT_NE(toOutput.out.find(Gbk("s   标识符\r\n:=   赋值运算符\r\n'abc\r\n   错误引用的常量字符串\r\n")),
            std::string::npos);
}

// "-" reads standard input; --utf8 gives UTF-8 with LF only, even for CR LF input.
TEST(PaslexCli, Utf8ForATerminal) {
  const Result result = run(kPaslex, {"--utf8", "-"}, "a;\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "a   标识符\n;   分隔符\n分析完毕！\n");
}

// Positions are [line, column], counted in characters from 1: after the tab, 中 is column 2 and y
// column 4. colors and bold are [start, length] pairs: bold [0, 2] is "if" and navy [3, 3] is
// "{c}". The closing line's position is null.
TEST(PaslexCli, JsonGivesLinesPositionsAndMarkUp) {
  const Result result = run(kPaslex, {"--json", "-"}, "if {c} 'x\r\n\t中 y\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "{\"lines\": [\"if   关键字\", \"'x\\r   错误引用的常量字符串\", \"y   标识符\", \"分析完毕！\"], "
            "\"positions\": [[1, 1], [1, 8], [2, 4], null], "
            "\"colors\": [[3, 3, \"navy\"], [7, 3, \"green\"]], "
            "\"bold\": [[0, 2]], \"findings\": [{\"rule\": \"unclosed-string\", \"line\": 1, \"column\": 8, "
            "\"message\": \"string constant exceeds line\"}, {\"rule\": \"illegal-character\", \"line\": 2, "
            "\"column\": 2, \"message\": \"illegal character\"}]}\n");
}

// A reported line that already ends in CR LF gets no second break. The check reports "if(a=b)"
// with a lone CR, so only the LF is added. "if (a == b)" gives no line.
TEST(CeqcheckCli, LinesEndingInBreaksEndOnce) {
  const Result result = run(kCeqcheck, {"-"}, "if (a=b)\nif(a=b)\nif (a == b)\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "if (a=b)\r\nif(a=b)\r\n" + Gbk("分析完毕！\r\n"));
}

// The C check makes no mark-up, so colors and bold are empty, and no findings key is written.
TEST(CeqcheckCli, JsonHasNoMarkUp) {
  const Result result = run(kCeqcheck, {"--json", "-"}, "if(a=b)\n");
  EXPECT_EQ(result.out,
            "{\"lines\": [\"if(a=b)\\r\", \"分析完毕！\"], \"positions\": [[1, 1], null], \"colors\": [], \"bold\": []}\n");
}

// Empty input, line breaks only, and rich text holding only a paragraph mark all count as no
// characters. Each gives status 1, and -o leaves no file behind.
TEST(ConsoleTools, SourceWithoutCharactersIsRefused) {
  TempDir dir;
  for (const std::string source : {"", "\r\n", "\n\n\n", "{\\rtf1\\par}"}) {
    for (const std::string& program : {kPaslex, kCeqcheck}) {
      SCOPED_TRACE(program + " on \"" + source + "\"");
      const Result result = run(program, {"-o", dir.file("r.txt"), "-"}, source);
      EXPECT_EQ(result.status, 1);
      // The message starts with the program's file name, not its full path.
      const std::string name = fs::path(program).filename().string();
      EXPECT_EQ(result.err, name + ": <stdin>: empty source, nothing to analyse\n");
      EXPECT_FALSE(fs::exists(dir.file("r.txt")));
    }
  }
}

TEST(ConsoleTools, RichTextIsAnalysedAsItsText) {
  // A Pascal source saved by a word processor, with Chinese in GBK \'hh bytes,
  // and the same source as a plain GBK file.
  const std::string rtf = TEST_DATA_DIR "/rtf/word_pascal.rtf";
  // For both programs the report from rich text must equal the plain file's byte for byte. The
  // next lines spot-check the Pascal tokens, and show that the check recognises rich text by its
  // content even on standard input.
  const std::string plain = TEST_DATA_DIR "/rtf/word_pascal.pas";
  for (const std::string& program : {kPaslex, kCeqcheck}) {
    SCOPED_TRACE(program);
    const Result fromRtf = run(program, {rtf});
    const Result fromPlain = run(program, {plain});
    EXPECT_EQ(fromRtf.status, 0);
    EXPECT_EQ(fromRtf.err, "");
    EXPECT_EQ(fromRtf.out, fromPlain.out);
  }
  const Result report = run(kPaslex, {"--utf8", rtf});
  EXPECT_NE(report.out.find("then   关键字\nwriteln   标识符\n(   运算符\n相等   常量字符串\n"), std::string::npos);
  EXPECT_EQ(run(kCeqcheck, {"--utf8", "-"}, ReadFileBytes(rtf)).out, "if a = b then\n分析完毕！\n");
}

// Two characters are enough to make a source, unlike the empty inputs above.
TEST(ConsoleTools, TwoCharactersAreSource) {
  const Result result = run(kPaslex, {"--utf8", "-"}, "ab");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "ab   标识符\n分析完毕！\n");
}

// Each case must fail while opening or reading, with status 2, and leave no report at the -o path.
TEST(ConsoleTools, InputErrors) {
  TempDir dir;
  fs::create_directory(dir.file("folder"));
  // A FIFO is refused as not a regular file, like /dev/zero and /dev/urandom, which never end.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  WriteFileBytes(dir.file("binary"), std::string("MZ\0\0", 4));
  // UTF-16 text of ASCII characters holds NUL bytes, so without a byte-order mark it is refused as
  // binary.
  WriteFileBytes(dir.file("utf16.pas"), std::string("x\0:\0=\0\x31\0", 8));  // UTF-16 without a mark
  // Text for longer than a read, then a NUL: refused as well, though it is
  // read once for a report that goes to a file.
  std::string lateNul;
  while (lateNul.size() < (std::size_t{600} << 10)) lateNul += "x := 1;\n";
  // "x := 1;\n" is 8 bytes, so the loop stops at exactly 614400 bytes (76800 lines) before the
  // NUL.
  WriteFileBytes(dir.file("late-nul.pas"), lateNul + std::string(1, '\0'));
  // Two links pointing at each other: opening either fails with too many levels of symbolic links.
  fs::create_symlink(dir.file("loop2"), dir.file("loop1"));
  fs::create_symlink(dir.file("loop1"), dir.file("loop2"));
  {
    // A sparse file of several GB: refused before anything is read.
    std::ofstream sparse(dir.file("sparse.pas"), std::ios::binary);
    // Seeking 5 GiB in and writing one byte makes a file of 5 GiB + 1 bytes, whose size alone must
    // get it refused.
    sparse.seekp(std::streamoff{5} << 30);
    sparse.put('x');
  }
  const struct {
    const char* name;
    std::string path;
    std::string message;
  } cases[] = {
      {"missing", dir.file("missing.pas"), "cannot open '" + dir.file("missing.pas") + "': No such file or directory"},
      {"FIFO", dir.file("fifo"), "cannot open '" + dir.file("fifo") + "': Not a regular file"},
      {"zeros", "/dev/zero", "cannot open '/dev/zero': Not a regular file"},
      {"random bytes", "/dev/urandom", "cannot open '/dev/urandom': Not a regular file"},
      {"symbolic-link loop", dir.file("loop1"),
       "cannot open '" + dir.file("loop1") + "': Too many levels of symbolic links"},
      {"sparse file of 5 GB", dir.file("sparse.pas"), "cannot open '" + dir.file("sparse.pas") + "': File too large"},
      {"binary", dir.file("binary"), "'" + dir.file("binary") + "' is not a text file: it holds NUL bytes"},
      {"UTF-16 without a mark", dir.file("utf16.pas"),
       "'" + dir.file("utf16.pas") + "' is not a text file: it holds NUL bytes"},
      {"a NUL after text", dir.file("late-nul.pas"),
       "'" + dir.file("late-nul.pas") + "' is not a text file: it holds NUL bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = run(kPaslex, {"-o", dir.file("r.txt"), c.path});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "paslex-cli: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir.file("r.txt")));
    // A peak under 64 MiB shows that none of the large inputs was read whole.
    EXPECT_LT(result.peakKilobytes, 64 * 1024);  // nothing large was read
  }
}

// Bytes that no decoder takes become U+FFFD: two for the two bytes of the first case, one in each
// other failing case.
TEST(ConsoleTools, UndecodableBytesBecomeReplacementCharacters) {
  const struct {
    const char* name;
    std::string source;
    std::string report;
  } cases[] = {
      {"bytes that are no GBK", "'\x80\xFF'\r\n", "��   常量字符串\n分析完毕！\n"},
      {"a GBK lead byte without its trail", "'\xD6'\r\n", "�   常量字符串\n分析完毕！\n"},
      {"UTF-8 cut short, after a mark", "\xEF\xBB\xBF'\xE4\xB8'\r\n", "�   常量字符串\n分析完毕！\n"},
      {"UTF-16 with a mark", std::string("\xFF\xFE'\0\x2D\x4E'\0", 8), "中   常量字符串\n分析完毕！\n"},
      {"UTF-16 with a lone surrogate", std::string("\xFE\xFF\0'\xD8\x3D\0'", 8), "�   常量字符串\n分析完毕！\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = run(kPaslex, {"--utf8", "-"}, c.source);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.report);
  }
}

TEST(ConsoleTools, HostileRichTextCostsAtMostACharacter) {
  // A million nested groups around "b" join "a", "b" and "c" into one identifier, and the run must
  // still succeed within the memory bound below.
  const std::string deep = "{\\rtf1 a" + std::string(1000000, '{') + "b" + std::string(1000000, '}') + "c\\par}";
  const struct {
    const char* name;
    std::string source;
    std::string report;
  } cases[] = {
      {"truncated", "{\\rtf1\\ansi {\\b xyz", "xyz   标识符\n分析完毕！\n"},
      {"nested a million groups deep", deep, "abc   标识符\n分析完毕！\n"},
      {"huge binary data", "{\\rtf1 x{\\bin999999999999 abc}", "x   标识符\n分析完毕！\n"},
      // U+FFFD is 84 31 A4 37 in GB18030: the scan sees its two digits.
      {"bad hex byte", "{\\rtf1 a\\'zzb\\par}", "a   标识符\n1   常数\n7   常数\nzzb   标识符\n分析完毕！\n"},
      {"unknown code page", "{\\rtf1\\ansi\\ansicpg99999 x\\'41y\\par}", "xAy   标识符\n分析完毕！\n"},
      {"unicode out of range", "{\\rtf1 '\\u99999?'\\par}", "�   常量字符串\n分析完毕！\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = run(kPaslex, {"--utf8", "-"}, c.source);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.report);
    // A peak under 256 MiB shows that the \bin count of about a trillion bytes was not allocated.
    EXPECT_LT(result.peakKilobytes, 256 * 1024);
  }
}

// Each case points -o at a place where creating or writing fails; each gives status 2 and a
// message with the system's reason.
TEST(ConsoleTools, OutputErrorsLoseNothing) {
  TempDir dir;
  // A source of 100001 bytes, whose report is far over 4096 bytes, so the file-size limit case
  // fails in the middle of writing.
  WriteFileBytes(dir.file("p.pas"), std::string(100000, 'x') + "\n");
  WriteFileBytes(dir.file("old.txt"), "an older report");
  const struct {
    const char* name;
    std::string output;
    std::optional<std::uint64_t> fileSizeLimit;
    std::string message;
  } cases[] = {
      {"missing folder", dir.file("none/r.txt"), {},
       "cannot create '" + dir.file("none/r.txt") + "': No such file or directory"},
      {"a file of a folder that takes none", "/proc/version", {},
       "cannot create '/proc/version': its folder takes no new file (No such file or directory)"},
      {"folder that cannot be written", "/sys/r.txt", {}, "cannot create '/sys/r.txt': Permission denied"},
      {"full device", "/dev/full", {}, "cannot write '/dev/full': No space left on device"},
      {"file-size limit", dir.file("old.txt"), 4096, "cannot write '" + dir.file("old.txt") + "': File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The source comes before -o, which must be accepted. The fourth argument sets the child's
    // file-size limit.
    const Result result = RunProgram(kPaslex, {dir.file("p.pas"), "-o", c.output}, "", c.fileSizeLimit);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "paslex-cli: " + c.message + "\n");
  }
  // Nothing new, nothing half-written, and the older report as it was.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  EXPECT_EQ(ReadFileBytes(dir.file("old.txt")), "an older report");
}

// Help and version exit with 0. Each malformed command line must exit with 2 and point at --help.
TEST(ConsoleTools, UsageAndHelp) {
  const Result help = run(kPaslex, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: paslex-cli"), std::string::npos);
  EXPECT_NE(help.out.find("--utf8"), std::string::npos);
  EXPECT_NE(help.out.find("terminal"), std::string::npos);

  const Result version = run(kCeqcheck, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("ceqcheck-cli ", 0), 0u);

  // Nothing to read, an unknown option, -o without a value, two output forms, --diagnostics with
  // --json, and an empty output name.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--bogus", "x"}, {"x", "-o"},
                                               {"--json", "--html", "x"}, {"--diagnostics", "--json", "x"},
                                               {"-o", "", "x"}}) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args.front());
    const Result result = run(kPaslex, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Try 'paslex-cli --help'"), std::string::npos);
  }

  // Both tools give findings; the help says what the statuses mean.
  EXPECT_NE(help.out.find("--diagnostics"), std::string::npos);
  const Result checkHelp = run(kCeqcheck, {"--help"});
  EXPECT_NE(checkHelp.out.find("--diagnostics"), std::string::npos);
  // The help must spell out the three statuses of the finding forms.
  EXPECT_NE(checkHelp.out.find("With --diagnostics and --sarif: 0 when nothing was found, 1 when something\nwas, 2 on an error."),
            std::string::npos);
  EXPECT_EQ(checkHelp.out.find("mark-up"), std::string::npos);  // the C check makes none
}

// The first four forms are the getopt spellings of -o: a separate value, an attached value,
// --output= and --output after the operand. Each writes to its own file, r1 to r4.
TEST(ConsoleTools, OptionsAsGetoptTakesThem) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "x:=1;\n");
  const std::string want = Gbk("x   标识符\r\n:=   赋值运算符\r\n1   常数\r\n;   分隔符\r\n分析完毕！\r\n");
  const std::vector<std::vector<std::string>> forms = {
      {"-o", dir.file("r1"), dir.file("p.pas")},
      {"-o" + dir.file("r2"), dir.file("p.pas")},
      {"--output=" + dir.file("r3"), dir.file("p.pas")},
      {dir.file("p.pas"), "--output", dir.file("r4")},
      {"--", dir.file("p.pas"), "-o", dir.file("r5")},
  };
  // Only the first four forms; the fifth is tried below.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(forms[i].front());
    const Result result = run(kPaslex, forms[i]);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("r" + std::to_string(i + 1))), want);
  }
  // After "--", "-o" is a source's name.
  const Result ended = run(kPaslex, forms[4]);
  EXPECT_EQ(ended.status, 2);
  EXPECT_NE(ended.err.find("cannot open '-o'"), std::string::npos);
}

// The report may not land on the source, whether the source is named directly, through a symlink,
// or with "./" in the path. Each gives status 2 and leaves the source's bytes untouched.
TEST(ConsoleTools, TheReportNeverReplacesTheSource) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "x:=1;\n");
  fs::create_symlink(dir.file("p.pas"), dir.file("link.pas"));
  for (const std::string& output : {dir.file("p.pas"), dir.file("link.pas"), dir.path() + "/./p.pas"}) {
    SCOPED_TRACE(output);
    const Result result = run(kPaslex, {"-o", output, dir.file("p.pas")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("the report would replace it"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.file("p.pas")), "x:=1;\n");
  }
}

// A class's submissions: folders searched for sources, reports side by side.
struct Tree {
  TempDir dir;
  Tree() {
    fs::create_directories(dir.file("class/zhang/sub"));
    fs::create_directories(dir.file("class/li"));
    WriteFileBytes(dir.file("class/zhang/main.c"), "int x;\nif (a = b) x();\n");
    WriteFileBytes(dir.file("class/zhang/sub/util.H"), Gbk("/* 工具 */ if (c == d) ok();\n\tif (e = 1) f();\n"));
    WriteFileBytes(dir.file("class/zhang/notes.txt"), "if (a = b) not a source\n");
    WriteFileBytes(dir.file("class/li/main.c"), "  if (x == 1) y();\n");
  }
  std::string path(std::string_view below) const { return dir.file(below); }
};

// Status 1 when something is found. Each finding comes in compiler form, followed by its source
// line under a gutter and a caret with tildes over the statement; the tab is repeated in the caret
// line so the marks line up.
TEST(ConsoleTools, DiagnosticsForAFolderInTheFormEditorsRead) {
  Tree tree;
  const std::string root = tree.path("class");
  const Result result = run(kCeqcheck, {"--diagnostics", root});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  const std::string finding = ": warning: \"=\" in an if condition; \"==\" may be meant [ceqcheck]\n";
  EXPECT_EQ(result.out, root + "/zhang/main.c:2:1" + finding +
                            "    2 | if (a = b) x();\n"
                            "      | ^~~~~~~~~~~~~~~\n" +
                            root + "/zhang/sub/util.H:2:2" + finding +
                            "    2 | \tif (e = 1) f();\n"
                            "      | \t^~~~~~~~~~~~~~~\n");

  // Each finding's first line is what a compiler gives, as problem matchers
  // and quickfix lists take it: FILE:LINE:COLUMN: warning: MESSAGE.
  const auto isNumber = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  std::size_t findings = 0;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t warning = line.find(": warning: ");
    if (warning == std::string::npos || warning == 0) continue;
    ++findings;
    // Read from the right. In ".../main.c:2:1: warning:", the first ':' back from `warning` starts
    // the column. Skipping the ':' at columnAt - 1, the next one back starts the line, and
    // everything before it is the path, which must exist.
    const std::size_t columnAt = line.rfind(':', warning - 1) + 1;
    const std::size_t lineAt = line.rfind(':', columnAt - 2) + 1;
    EXPECT_TRUE(fs::exists(line.substr(0, lineAt - 1))) << line;
    EXPECT_TRUE(isNumber(line.substr(lineAt, columnAt - 1 - lineAt))) << line;
    EXPECT_TRUE(isNumber(line.substr(columnAt, warning - columnAt))) << line;
  }
  // Exactly two: notes.txt and the second folder's main.c gave none.
  EXPECT_EQ(findings, 2u);

  // Nothing found: 0. An unreadable source among good ones: its line, the others go on, 2.
  EXPECT_EQ(run(kCeqcheck, {"--diagnostics", tree.path("class/li")}).status, 0);
  // An unreadable source gets its error on standard error while the others are still analysed and
  // their findings printed. Status 2 takes the place of the 1 for findings.
  const Result missing = run(kCeqcheck, {"--diagnostics", tree.path("class/li"), tree.path("gone.c"),
                                         tree.path("class/zhang/main.c")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "ceqcheck-cli: cannot open '" + tree.path("gone.c") + "': No such file or directory\n");
  EXPECT_NE(missing.out.find(tree.path("class/zhang/main.c") + ":2:1: warning"), std::string::npos);
}

// Skipped when no vim is installed.
TEST(ConsoleTools, VimTakesTheDiagnosticsAsAQuickfixList) {
  const std::string vim = "/usr/bin/vim";
  if (!fs::exists(vim)) GTEST_SKIP() << "no " << vim;
  Tree tree;
  const std::string findings = tree.path("findings.txt");
  const std::string list = tree.path("quickfix.json");
  // The diagnostics are saved to a file. Vim then runs in silent ex mode with no vimrc (-u NONE)
  // and no viminfo (-i NONE), loads the file with :cfile under its default error format, writes
  // each valid entry as [buffer, line, column, text] in JSON, and quits.
  WriteFileBytes(findings, run(kCeqcheck, {"--diagnostics", tree.path("class")}).out);
  // Vim as it comes, with its own error format: the entries it can jump to.
  const Result vimRun = run(vim, {"-es", "-N", "-u", "NONE", "-i", "NONE", "-c", "cfile " + findings, "-c",
                                  "call writefile([json_encode(map(filter(getqflist(), 'v:val.valid'), "
                                  "{_, e -> [bufname(e.bufnr), e.lnum, e.col, e.text]}))], '" + list + "')",
                                  "-c", "qa!"});
  ASSERT_EQ(vimRun.status, 0) << vimRun.err;
  // The text keeps " warning:" as the default format leaves it after the column, and json_encode
  // escapes the quotes.
  const std::string message = " warning: \\\"=\\\" in an if condition; \\\"==\\\" may be meant [ceqcheck]";
  EXPECT_EQ(ReadFileBytes(list), "[[\"" + tree.path("class/zhang/main.c") + "\",2,1,\"" + message + "\"],[\"" +
                                     tree.path("class/zhang/sub/util.H") + "\",2,2,\"" + message + "\"]]\n");
}

// With --json each source gives one JSON object on a line of its own, led by its file name: first
// the file named first, then the folder's sources. Options may come between operands.
TEST(ConsoleTools, JsonLinesNameEachSource) {
  Tree tree;
  const Result result = run(kCeqcheck, {tree.path("class/li/main.c"), "--json", tree.path("class/zhang")});
  EXPECT_EQ(result.status, 0);
  const std::string z = tree.path("class/zhang");
  EXPECT_EQ(result.out,
            "{\"file\": \"" + tree.path("class/li/main.c") +
                "\", \"lines\": [\"分析完毕！\"], \"positions\": [null], \"colors\": [], \"bold\": []}\n"
                "{\"file\": \"" + z + "/main.c\", \"lines\": [\"if (a = b) x();\\r\", \"分析完毕！\"], "
                "\"positions\": [[2, 1], null], \"colors\": [], \"bold\": []}\n"
                "{\"file\": \"" + z + "/sub/util.H\", \"lines\": [\"if (e = 1) f();\\r\", \"分析完毕！\"], "
                "\"positions\": [[2, 2], null], \"colors\": [], \"bold\": []}\n");
}

// Each report goes into the output folder at its source's path below the folder it was found in,
// plus ".txt". The second folder's main.c maps onto the first's report path and is refused, while
// the three other reports are still written.
TEST(ConsoleTools, ReportsOfAFolderGoBelowTheOutputFolder) {
  Tree tree;
  fs::create_directories(tree.path("other/zhang"));
  WriteFileBytes(tree.path("other/zhang/main.c"), "if (q = 1) ;\n");
  const std::string out = tree.path("reports");
  const Result result = run(kCeqcheck, {"-o", out, tree.path("class"), tree.path("other")});
  // The second zhang/main.c would land on the first one's report: refused.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "ceqcheck-cli: '" + tree.path("other/zhang/main.c") +
                            "': its report would replace the report of an earlier source, '" + out +
                            "/zhang/main.c.txt'\n");
  EXPECT_EQ(ReadFileBytes(out + "/zhang/main.c.txt"), "if (a = b) x();\r\n" + Gbk("分析完毕！\r\n"));
  EXPECT_EQ(ReadFileBytes(out + "/zhang/sub/util.H.txt"), "if (e = 1) f();\r\n" + Gbk("分析完毕！\r\n"));
  EXPECT_EQ(ReadFileBytes(out + "/li/main.c.txt"), Gbk("分析完毕！\r\n"));
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) files += entry.is_regular_file() ? 1u : 0u;
  // Exactly three files: the refused source left nothing.
  EXPECT_EQ(files, 3u);
}

// What the output folder already holds: a link at a report's path to another source, a link to
// nothing, and an old report.
TEST(ConsoleTools, WhatIsInTheOutputFolderAlready) {
  Tree tree;
  const std::string out = tree.path("reports");
  fs::create_directories(out + "/zhang/sub");
  fs::create_directories(out + "/li");
  // A link to another source, a link to nothing, an old report.
  fs::create_symlink(tree.path("class/li/main.c"), out + "/zhang/main.c.txt");
  fs::create_symlink(out + "/nowhere.txt", out + "/li/main.c.txt");
  WriteFileBytes(out + "/zhang/sub/util.H.txt", "old");
  // A mode of its own, so the check at the end can show the mode kept after the report replaces
  // the file.
  ASSERT_EQ(::chmod((out + "/zhang/sub/util.H.txt").c_str(), 0600), 0);
  const Result result = run(kCeqcheck, {"-o", out, tree.path("class")});
  // The link to a source makes the run fail with status 2, yet the other reports below are still
  // written.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "ceqcheck-cli: '" + tree.path("class/zhang/main.c") +
                            "': its report would replace the source '" + tree.path("class/li/main.c") + "'\n");
  EXPECT_EQ(ReadFileBytes(tree.path("class/li/main.c")), "  if (x == 1) y();\n");
  EXPECT_TRUE(fs::is_symlink(out + "/zhang/main.c.txt"));
  // The link to nothing gives way to the report; the old report's mode stays.
  EXPECT_FALSE(fs::is_symlink(out + "/li/main.c.txt"));
  // The dangling link is replaced, not followed: no nowhere.txt appears.
  EXPECT_FALSE(fs::exists(out + "/nowhere.txt"));
  EXPECT_EQ(ReadFileBytes(out + "/li/main.c.txt"), Gbk("分析完毕！\r\n"));
  EXPECT_EQ(ReadFileBytes(out + "/zhang/sub/util.H.txt"), "if (e = 1) f();\r\n" + Gbk("分析完毕！\r\n"));
  struct stat status {};
  ASSERT_EQ(::stat((out + "/zhang/sub/util.H.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(ConsoleTools, ManySourcesAreSharedOutInOrder) {
  // More sources than cores: what they say comes in the order of the sources.
  TempDir dir;
  // --utf8 makes the expected text plain UTF-8 with LF.
  std::vector<std::string> args = {"--utf8"};
  std::string want;
  // Source i holds i × 1000 semicolons, so the sources differ in size and work. Each source's
  // report comes under a "==> name <==" header.
  for (int i = 0; i < 40; ++i) {
    const std::string name = dir.file("s" + std::to_string(100 + i) + ".pas");
    WriteFileBytes(name, "v" + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i) * 1000, ';') + "\n");
    args.push_back(name);
    want += "==> " + name + " <==\nv" + std::to_string(i) + "   标识符\n";
    for (int k = 0; k < i * 1000; ++k) want += ";   分隔符\n";
    want += "分析完毕！\n";
  }
  const Result result = run(kPaslex, args);
  EXPECT_EQ(result.status, 0);
  // EXPECT_TRUE prints no operands on failure, so a mismatch does not dump megabytes of report.
  EXPECT_TRUE(result.out == want);
}

TEST(ConsoleTools, AFolderIsSearchedOnEveryCoreAndListedInOrder) {
  // 4 x 8 folders of two levels, a source in each and beside each, found by
  // two threads at once: listed by their paths whatever the order found.
  TempDir dir;
  const std::string tree = dir.file("tree");
  // Headers sorted by path: in each top folder, e0 to e7's s.pas, then z.pas, 36 in all.
  std::string want;
  for (int a = 0; a < 4; ++a) {
    const std::string top = tree + "/d" + std::to_string(a);
    for (int b = 0; b < 8; ++b) {
      fs::create_directories(top + "/e" + std::to_string(b));
      WriteFileBytes(top + "/e" + std::to_string(b) + "/s.pas", "x;\n");
      want += "==> " + top + "/e" + std::to_string(b) + "/s.pas <==\n";
    }
    WriteFileBytes(top + "/z.pas", "x;\n");
    want += "==> " + top + "/z.pas <==\n";
  }
  // One, two and three jobs must list the same headers.
  for (const std::string jobs : {"-j1", "-j2", "-j3"}) {
    SCOPED_TRACE(jobs);
    const Result result = run(kPaslex, {jobs, "--utf8", tree});
    EXPECT_EQ(result.status, 0);
    std::string headers;
    // Collects each header line with its '\n'; the search resumes from that newline.
    for (std::size_t at = 0; (at = result.out.find("==> ", at)) != std::string::npos; at = result.out.find('\n', at))
      headers += result.out.substr(at, result.out.find('\n', at) + 1 - at);
    EXPECT_EQ(headers, want);
  }
}

// Run once with one job and once with two, writing to separate folders.
TEST(ConsoleTools, AFolderOfReportsOnTwoCoresAsOnOne) {
  // The workers take the largest sources first; each report is the one of
  // its own source, and what the sources say comes in their order (s12 and
  // s17 are sources of line breaks only, s17 the larger).
  TempDir dir;
  const std::string sources = dir.file("src");
  fs::create_directories(sources);
  for (int i = 0; i < 12; ++i) {
    // (i × 7) % 12 runs through each of 0 to 11 as i does. The largest, at i = 5, gives 11 × 20000
    // = 220000 report lines of 12 Gbk bytes (";", three spaces, three two-byte characters, CR LF),
    // which is 2.64 MB.
    const std::size_t semicolons = static_cast<std::size_t>((i * 7) % 12) * 20000;
    // For i = 2 and i = 7 (s12 and s17) the source is 20000 and 70000 line breaks only, so it is
    // refused as empty.
    WriteFileBytes(sources + "/s" + std::to_string(10 + i) + ".pas",
                   i % 5 == 2 ? std::string(static_cast<std::size_t>(i) * 10000, '\n')
                              : "v" + std::to_string(i) + " " + std::string(semicolons, ';') + "\n");
  }
  const Result one = run(kPaslex, {"-j1", "-o", dir.file("one"), sources});
  const Result two = run(kPaslex, {"-j2", "-o", dir.file("two"), sources});
  EXPECT_EQ(two.status, one.status);
  // Both refusals, in source order, whatever the order of the work.
  EXPECT_EQ(two.err, "paslex-cli: " + sources + "/s12.pas: empty source, nothing to analyse\n" +
                         "paslex-cli: " + sources + "/s17.pas: empty source, nothing to analyse\n");
  EXPECT_EQ(two.err, one.err);
  for (int i = 0; i < 12; ++i) {
    const std::string name = "/s" + std::to_string(10 + i) + ".pas.txt";
    SCOPED_TRACE(name);
    const std::string report = ReadFileBytes(dir.file("two") + name);
    // Both runs must write the same bytes for every report.
    EXPECT_TRUE(report == ReadFileBytes(dir.file("one") + name));
    if (i % 5 != 2) {
      // Whole, the largest (2.6 MB) going to its file in pieces as it is made.
      std::string want = "v" + std::to_string(i) + Gbk("   标识符\r\n");
      for (std::size_t k = static_cast<std::size_t>((i * 7) % 12) * 20000; k > 0; --k) want += Gbk(";   分隔符\r\n");
      want += Gbk("分析完毕！\r\n");
      EXPECT_TRUE(report == want) << report.size() << " bytes, " << want.size() << " wanted";
    }
  }
}

TEST(ConsoleTools, AReportCutShortLeavesNoFile) {
  // The report of late-nul.pas passes a megabyte (and goes to its file)
  // before the NUL shows that the source is no text: no report of it is put
  // in place, and the other source's is.
  TempDir dir;
  const std::string sources = dir.file("src");
  fs::create_directories(sources + "/sub");
  std::string lines;
  // 300000 lines of ";\n" give a report of 3.6 MB in 12-byte lines before the final NUL is read.
  for (int k = 0; k < 300000; ++k) lines += ";\n";
  WriteFileBytes(sources + "/sub/late-nul.pas", lines + std::string(1, '\0'));
  WriteFileBytes(sources + "/good.pas", "x;\n");
  // With one job and with two.
  for (const std::string jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    const std::string out = dir.file("out" + jobs);
    const Result result = run(kPaslex, {jobs, "-o", out, sources});
    EXPECT_EQ(result.status, 2);
    // Only the NUL source is refused, with status 2.
    EXPECT_EQ(result.err, "paslex-cli: '" + sources + "/sub/late-nul.pas' is not a text file: it holds NUL bytes\n");
    EXPECT_EQ(ReadFileBytes(out + "/good.pas.txt"), Gbk("x   标识符\r\n;   分隔符\r\n分析完毕！\r\n"));
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(out))
      if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(out).string());
    // Directories are not counted, so a sub folder made for the refused report does not matter;
    // its report file must be gone.
    EXPECT_EQ(files, std::vector<std::string>{"good.pas.txt"});
  }
}

TEST(ConsoleTools, PlacesInALargeSource) {
  // Several megabytes, read and analysed a piece at a time: the places run on.
  std::string source;
  for (int i = 0; i < 200000; ++i) source += "x = " + std::to_string(i) + "; /* 注释 */\n";
  source += "\t中 if (a = b) y();\n";
  const Result result = run(kCeqcheck, {"--diagnostics", "-"}, source);
  EXPECT_EQ(result.status, 1);
  // Diagnostics columns count bytes: the tab is 1, 中 is 3 bytes in UTF-8 and the space 1, so "if"
  // starts at byte 6.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "<stdin>:200001:6: warning: \"=\" in an if condition; \"==\" may be meant [ceqcheck]");  // a tab, 中 in UTF-8, a space
  // JSON columns count characters instead, so the same "if" is column 4.
  const Result json = run(kPaslex, {"--json", "-"}, source);
  // x = 199999; / * ... * /   then "if" and "(" after a tab and 中.
  EXPECT_NE(json.out.find("[200000, 1], [200000, 3], [200000, 5], [200000, 11], [200000, 13], [200000, 14], "
                          "[200000, 19], [200000, 20], [200001, 4], [200001, 7]"),
            std::string::npos);
}

// A single source gives one page on standard output.
TEST(ConsoleTools, WebPages) {
  Tree tree;
  const Result page = run(kCeqcheck, {"--html", tree.path("class/zhang/main.c")});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.out.find("<title>main.c</title>"), std::string::npos);
  // The page holds no script.
  EXPECT_EQ(page.out.find("<script"), std::string::npos);

  // One page per source in the folder; several pages need one.
  const std::string out = tree.path("pages");
  // With -o, one page per source, named after the source with ".html".
  EXPECT_EQ(run(kCeqcheck, {"--html", "-o", out, tree.path("class")}).status, 0);
  // The page in the folder has the same bytes as the page on standard output.
  EXPECT_EQ(ReadFileBytes(out + "/zhang/main.c.html"), page.out);
  EXPECT_TRUE(fs::exists(out + "/zhang/sub/util.H.html"));
  EXPECT_TRUE(fs::exists(out + "/li/main.c.html"));
  // A folder of several sources without -o is refused with status 2.
  const Result several = run(kCeqcheck, {"--html", tree.path("class")});
  EXPECT_EQ(several.status, 2);
  EXPECT_NE(several.err.find("name it with -o"), std::string::npos);
  // Nothing to show: as for a report.
  const Result empty = run(kPaslex, {"--html", "-"}, "\r\n");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, "");
}

TEST(ConsoleTools, ALargeSourceIsReadAheadOfTheScan) {
  // Large enough to be read and built on a thread of its own, a piece ahead:
  // the report is the unit's report over and over, the places run on.
  TempDir dir;
  const std::string unit = "x := 12; { 注释 } 'abc' begin\r\n";
  std::string source;
  std::size_t units = 0;
  // Whole units until the source reaches at least 12 MiB. units counts them, so the final line is
  // line units + 1.
  for (; source.size() < (std::size_t{12} << 20); ++units) source += unit;
  // In Pascal this line gives plain tokens, while the C check finds its "=" at column 2, after the
  // tab.
  source += "\tif (a = b) y;\n";
  WriteFileBytes(dir.file("big.pas"), source);
  const Result report = run(kPaslex, {"--utf8", dir.file("big.pas")});
  EXPECT_EQ(report.status, 0);
  // The braced comment leaves nothing, and the string shows without its quotes.
  const std::string unitReport = "x   标识符\n:=   赋值运算符\n12   常数\n;   分隔符\nabc   常量字符串\nbegin   关键字\n";
  std::string want;
  for (std::size_t i = 0; i < units; ++i) want += unitReport;
  want += "if   关键字\n(   运算符\na   标识符\n=   运算符\nb   标识符\n)   运算符\ny   标识符\n;   分隔符\n分析完毕！\n";
  EXPECT_TRUE(report.out == want);
  const Result diagnostics = run(kCeqcheck, {"--diagnostics", dir.file("big.pas")});
  EXPECT_EQ(diagnostics.out.substr(0, diagnostics.out.find('\n')),
            dir.file("big.pas") + ":" + std::to_string(units + 1) +
                ":2: warning: \"=\" in an if condition; \"==\" may be meant [ceqcheck]");
  EXPECT_LT(report.peakKilobytes, 64 * 1024);  // a window of it, not the file
}

// An empty folder: paslex exits with 1 and lists the extensions it takes.
TEST(ConsoleTools, FoldersWithoutSources) {
  TempDir dir;
  fs::create_directories(dir.file("empty"));
  const Result result = run(kPaslex, {dir.file("empty")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "paslex-cli: '" + dir.file("empty") + "' holds no source (.pas .pp .dpr .lpr .inc)\n");
  // The C check with --diagnostics exits with 0, since nothing was found.
  EXPECT_EQ(run(kCeqcheck, {"--diagnostics", dir.file("empty")}).status, 0);
}

}  // namespace

namespace {

// The "region" objects of a SARIF log, in order, as text.
std::vector<std::string> RegionsOf(const std::string& log) {
  // "\"region\": " is 10 characters. Each region runs from just after it through the first '}',
  // inclusive: its length is the '}' position − (at + 10) + 1, which is find − at − 9. A region is
  // taken to end at its first '}'.
  std::vector<std::string> regions;
  for (std::size_t at = log.find("\"region\": "); at != std::string::npos; at = log.find("\"region\": ", at + 1))
    regions.push_back(log.substr(at + 10, log.find('}', at) - at - 9));
  return regions;
}

}  // namespace

TEST(ConsoleTools, SarifPlacesFindingsByCharacters) {
  TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    std::string region;
  } cases[] = {
      {"LF", "int x;\nif (x = 1) y;\n", "{\"startLine\": 2, \"startColumn\": 1, \"charOffset\": 7, \"charLength\": 13}"},
      {"CR LF", "int x;\r\nif (x = 1) y;\r\n",
       "{\"startLine\": 2, \"startColumn\": 1, \"charOffset\": 8, \"charLength\": 13}"},
      {"a lone CR", "int x;\rif (x = 1) y;\r",
       "{\"startLine\": 2, \"startColumn\": 1, \"charOffset\": 7, \"charLength\": 13}"},
      {"UTF-8 Chinese and a tab", "/* 中文 */\r\n\tif (x = 1) y;\n",
       "{\"startLine\": 2, \"startColumn\": 2, \"charOffset\": 11, \"charLength\": 13}"},
      {"GBK Chinese", Gbk("/* 中文 */\n  if (x = 1) y; /* 注 */\n"),
       "{\"startLine\": 2, \"startColumn\": 3, \"charOffset\": 11, \"charLength\": 21}"},
      {"UTF-16 with a mark", std::string("\xFF\xFE" "a\0\r\0\n\0i\0f\0(\0x\0=\0" "1\0)\0", 22),
       "{\"startLine\": 2, \"startColumn\": 1, \"charOffset\": 3, \"charLength\": 7}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir.file("a.c"), c.bytes);
    const Result result = run(kCeqcheck, {"--sarif", dir.file("a.c")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(RegionsOf(result.out), std::vector<std::string>{c.region});
  }
  // One log for a batch; names as URI references; standard input by its name.
  WriteFileBytes(dir.file("b c.c"), "if (y = 2) ;\n");
  const Result batch = run(kCeqcheck, {"--sarif", dir.file("a.c"), dir.file("b c.c")});
  // One log for the batch, whose text begins with SARIF version 2.1.0.
  EXPECT_EQ(batch.out.rfind("{\"version\": \"2.1.0\", ", 0), 0u);
  EXPECT_EQ(RegionsOf(batch.out).size(), 2u);
  // An absolute file URI, with the space percent-encoded.
  EXPECT_NE(batch.out.find("\"uri\": \"file://" + dir.path() + "/b%20c.c\""), std::string::npos);
  const Result input = run(kCeqcheck, {"--sarif", "-"}, "if (y = 2) ;\n");
  // Standard input appears as "<stdin>", with its angle brackets percent-encoded.
  EXPECT_NE(input.out.find("\"uri\": \"%3Cstdin%3E\""), std::string::npos);
  EXPECT_EQ(RegionsOf(input.out), std::vector<std::string>{"{\"startLine\": 1, \"startColumn\": 1, \"charOffset\": 0, "
                                                          "\"charLength\": 12}"});
  // Nothing found: a log without results, status 0.
  const Result none = run(kCeqcheck, {"--sarif", "-"}, "int x;\n");
  EXPECT_EQ(none.status, 0);
  // An empty results array.
  EXPECT_NE(none.out.find("\"results\": [\n\n]"), std::string::npos);
}

// --precise flags assignments as gcc does in the table test, while the default heuristic reads
// differently.
TEST(ConsoleTools, ThePreciseCheckInEveryForm) {
  TempDir dir;
  const std::string source = "int f(int a, int b) {\n  if (a = b) return 1;\n  if ((a = b) && a <= b) x = 1;\n"
                             "  while (a\n         = b) a--;\n}\n";
  WriteFileBytes(dir.file("p.c"), source);
  // The report reads as the heuristic's: the keyword's line.
  const Result report = run(kCeqcheck, {"--precise", "--utf8", dir.file("p.c")});
  EXPECT_EQ(report.status, 0);
  // The report keeps its form but changes what it holds: "(a = b)", in parentheses of its own, is
  // left out, and the while over two lines is in. The heuristic below shows the reverse.
  EXPECT_EQ(report.out, "if (a = b) return 1;\nwhile (a\n分析完毕！\n");
  const Result diagnostics = run(kCeqcheck, {"--precise", "--diagnostics", dir.file("p.c")});
  EXPECT_EQ(diagnostics.status, 1);
  const std::string found = ": warning: assignment used as the truth value of a condition [ceqcheck]\n";
  const std::string note = ": note: write \"==\" to compare, or put the assignment in parentheses of its own if it is meant\n";
  // Diagnostics point at the "=" itself with a single caret, and each warning is followed by a
  // note at the same place.
  EXPECT_EQ(diagnostics.out, dir.file("p.c") + ":2:9" + found + "    2 |   if (a = b) return 1;\n      |         ^\n" +
                                 dir.file("p.c") + ":2:9" + note + dir.file("p.c") + ":5:10" + found +
                                 "    5 |          = b) a--;\n      |          ^\n" + dir.file("p.c") + ":5:10" + note);
  const Result json = run(kCeqcheck, {"--precise", "--json", dir.file("p.c")});
  EXPECT_NE(json.out.find("\"findings\": [{\"rule\": \"assignment-in-condition\", \"line\": 2, \"column\": 9, "),
            std::string::npos);
  // The heuristic, for comparison, and paslex, which has no precise check.
  EXPECT_EQ(run(kCeqcheck, {"--utf8", dir.file("p.c")}).out,
            "if (a = b) return 1;\nif ((a = b) && a <= b) x = 1;\n分析完毕！\n");
  // paslex refuses --precise with status 2, and its help does not mention it.
  EXPECT_EQ(run(kPaslex, {"--precise", dir.file("p.c")}).status, 2);
  EXPECT_EQ(run(kPaslex, {"--help"}).out.find("--precise"), std::string::npos);
  EXPECT_NE(run(kCeqcheck, {"--help"}).out.find("--precise"), std::string::npos);
}

namespace {

TEST(PaslexCli, TheLexicalErrorsInEveryForm) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "begin\n  s := '中b\n  x := 中 ? b;\n(* never\nend.\n");
  // The report keeps its lines: the wrongly quoted string among them.
  const Result report = run(kPaslex, {"--utf8", dir.file("p.pas")});
  EXPECT_EQ(report.status, 0);
  // The wrongly quoted string keeps its own report line.
  EXPECT_NE(report.out.find("\n'中b\n   错误引用的常量字符串\n"), std::string::npos) << report.out;
  const Result diagnostics = run(kPaslex, {"--diagnostics", dir.file("p.pas")});
  EXPECT_EQ(diagnostics.status, 1);
  // Diagnostics columns count bytes: the "?" in "  x := 中 ? b;" is column 12 because 中 takes three
  // UTF-8 bytes, while the JSON below gives column 10, counting characters.
  EXPECT_EQ(diagnostics.out, dir.file("p.pas") + ":2:8: error: string constant exceeds line [paslex]\n"
                                 "    2 |   s := '中b\n      |        ^~~~\n" +
                                 dir.file("p.pas") + ":3:8: error: illegal character [paslex]\n"
                                 "    3 |   x := 中 ? b;\n      |        ^~\n" +
                                 dir.file("p.pas") + ":3:12: error: illegal character [paslex]\n"
                                 "    3 |   x := 中 ? b;\n      |           ^\n" +
                                 dir.file("p.pas") + ":4:1: error: comment not closed before the end of the file [paslex]\n"
                                 "    4 | (* never\n      | ^~\n");
  const Result json = run(kPaslex, {"--json", dir.file("p.pas")});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.out.find("\"findings\": [{\"rule\": \"unclosed-string\", \"line\": 2, \"column\": 8, "
                          "\"message\": \"string constant exceeds line\"}, "
                          "{\"rule\": \"illegal-character\", \"line\": 3, \"column\": 8, \"message\": \"illegal character\"}, "
                          "{\"rule\": \"illegal-character\", \"line\": 3, \"column\": 10, \"message\": \"illegal character\"}, "
                          "{\"rule\": \"unclosed-comment\", \"line\": 4, \"column\": 1, "
                          "\"message\": \"comment not closed before the end of the file\"}]"),
            std::string::npos)
      << json.out;
  const Result sarif = run(kPaslex, {"--sarif", dir.file("p.pas")});
  EXPECT_EQ(sarif.status, 1);
  // SARIF rule indexes: unclosed-string 0, unclosed-comment 1, illegal-character 2, each at error
  // level.
  for (const std::string_view result :
       {"{\"ruleId\": \"unclosed-string\", \"ruleIndex\": 0, \"level\": \"error\"", "\"startLine\": 2, \"startColumn\": 8,",
        "{\"ruleId\": \"illegal-character\", \"ruleIndex\": 2, \"level\": \"error\"", "\"startLine\": 3, \"startColumn\": 8,",
        "\"startLine\": 3, \"startColumn\": 10,", "{\"ruleId\": \"unclosed-comment\", \"ruleIndex\": 1, \"level\": \"error\"",
        "\"startLine\": 4, \"startColumn\": 1,"}) {
    EXPECT_NE(sarif.out.find(result), std::string::npos) << result;
  }
  // A comment left open a few megabytes before the end, where the text is
  // read in pieces: found at its opener, with its line.
  std::string big = "x := 1; { open\n";
  for (int i = 0; i < 100000; ++i) big += "  x := x + 1; y := 'a line of about forty bytes';\n";
  WriteFileBytes(dir.file("big.pas"), big);
  EXPECT_EQ(run(kPaslex, {"--diagnostics", dir.file("big.pas")}).out,
            dir.file("big.pas") + ":1:9: error: comment not closed before the end of the file [paslex]\n"
                                  "    1 | x := 1; { open\n      |         ^\n");
  // A source without errors has none in any form.
  WriteFileBytes(dir.file("ok.pas"), "begin s := 'it''s {?}'; { ! } end.\n");
  // A doubled quote and braces inside a string, and a braced comment, are no errors: nothing in
  // diagnostics and an empty findings array in JSON.
  EXPECT_EQ(run(kPaslex, {"--diagnostics", dir.file("ok.pas")}).out, "");
  EXPECT_NE(run(kPaslex, {"--json", dir.file("ok.pas")}).out.find("\"findings\": []"), std::string::npos);
}

}  // namespace
