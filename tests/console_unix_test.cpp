// The console tools beside grep, gcc and the editors: exit statuses and
// messages, pipes and signals, terminals, languages, and columns that Vim and
// Emacs land on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// Shell pastes both paths inside single quotes in front of every command line, so a path that
// holds a single quote would break every command.
const std::string kPaslex = PASLEX_CLI;
const std::string kCeqcheck = CEQCHECK_CLI;

// Runs a line of bash, with the tools' paths in $PASLEX and $CEQCHECK.
RunResult Shell(const std::string& line, const std::string& input = "") {
  // The assignments and the caller's line run in one bash -c script; the lines expand $PASLEX and
  // $CEQCHECK unquoted, so the tool paths must hold no spaces.
  return RunProgram("/bin/bash", {"-c", "PASLEX='" + kPaslex + "' CEQCHECK='" + kCeqcheck + "'; " + line}, input);
}

// Runs a tool in a pseudo-terminal, as a person at a terminal would, with
// standard output and standard error both on it.
std::string OnATerminal(const std::string& line, const std::string& environment = "") {
  // script -q drops its start and end banners, -e passes on the child's exit status, -c names the
  // command, and /dev/null takes the typescript. Only the captured output is returned. The line
  // sits inside double quotes, so it must hold none of its own. Assignments in environment go to
  // script, and the child inherits them.
  return Shell(environment + " script -qec \"" + line + "\" /dev/null").out;
}

bool HasLocale(const std::string& name) {
  // grep -i ignores case and -x matches whole lines only, so "zh_CN.utf8" also finds a listing
  // such as "zh_CN.UTF8" but not "zh_CN.utf8@x".
  return Shell("locale -a | grep -qix '" + name + "'").status == 0;
}

// Each search starts again just past the inserted text, so a replacement that contains what, such
// as " into \", is never rescanned. For a"b: the quote is found at 1 and replaced, and the next
// search begins at 1 + 2 = 3, so the loop ends.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

TEST(ConsoleUnix, ExitStatusesAndMessages) {
  TempDir dir;
  const std::string d = dir.path();
  WriteFileBytes(dir.file("p.pas"), "x:=1;\n");
  WriteFileBytes(dir.file("e.pas"), "\r\n\r\n");
  fs::create_directories(dir.file("none/deeper"));
  WriteFileBytes(dir.file("none/notes.txt"), "not a source\n");
  fs::create_directory(dir.file("there"));
  fs::create_directory(dir.file("empties"));
  WriteFileBytes(dir.file("empties/a.pas"), "");
  WriteFileBytes(dir.file("empties/b.pas"), "\n");
  // The expected --gbk report for p.pas: one token per CRLF line, then the closing line.
  const std::string report = Gbk("x   标识符\r\n:=   赋值运算符\r\n1   常数\r\n;   分隔符\r\n分析完毕！\r\n");
  const struct {
    const char* name;
    std::string line;  // bash, %D for the folder
    int status;
    std::string err;   // %D for the folder
    std::string out;   // what standard output must hold, when not empty
  } cases[] = {
      {"an empty source alone", "$PASLEX %D/e.pas", 1, "paslex-cli: %D/e.pas: empty source, nothing to analyse\n", ""},
      {"an empty source among others: a warning", "$PASLEX --json %D/p.pas %D/e.pas", 0,
       "paslex-cli: %D/e.pas: empty source, nothing to analyse\n",
       "{\"file\": \"%D/e.pas\", \"lines\": [], \"positions\": [], \"colors\": [], \"bold\": [], \"findings\": []}\n"},
      {"an empty source among others and a missing one", "$PASLEX %D/e.pas %D/gone.pas %D/p.pas", 2,
       "paslex-cli: %D/e.pas: empty source, nothing to analyse\n"
       "paslex-cli: cannot open '%D/gone.pas': No such file or directory\n",
       ""},
      {"a folder with no sources", "$CEQCHECK %D/none", 1, "ceqcheck-cli: '%D/none' holds no source (.c .h)\n", ""},
      {"a folder whose every source is empty", "$PASLEX -o %D/made2 %D/empties; s=$?; test ! -e %D/made2 && exit $s", 1,
       "paslex-cli: %D/empties/a.pas: empty source, nothing to analyse\n"
       "paslex-cli: %D/empties/b.pas: empty source, nothing to analyse\n",
       ""},
      {"a folder with no sources, SARIF: a log without results", "$CEQCHECK --sarif %D/none", 0,
       "ceqcheck-cli: '%D/none' holds no source (.c .h)\n", "\"results\": [\n\n]}]}\n"},
      {"a folder with no sources, diagnostics", "$CEQCHECK --diagnostics %D/none", 0,
       "ceqcheck-cli: '%D/none' holds no source (.c .h)\n", ""},
      {"a folder with no sources leaves no output folder", "$CEQCHECK -o %D/out %D/none; s=$?; test ! -e %D/out && exit $s", 1,
       "ceqcheck-cli: '%D/none' holds no source (.c .h)\n", ""},
      {"a missing file", "$PASLEX %D/gone.pas", 2, "paslex-cli: cannot open '%D/gone.pas': No such file or directory\n",
       ""},
      {"-o - is standard output", "$PASLEX --gbk -o - %D/p.pas && test ! -e ./-", 0, "", report},
      {"-o FOLDER/ writes FOLDER/NAME.txt", "$PASLEX -o %D/made/ %D/p.pas && cmp -s %D/made/p.pas.txt <($PASLEX --gbk %D/p.pas)",
       0, "", ""},
      {"-o FOLDER that exists", "$PASLEX -o %D/there %D/p.pas && test -f %D/there/p.pas.txt", 0, "", ""},
      {"a one-file form into a folder", "$PASLEX --json -o %D/there %D/p.pas", 2,
       "paslex-cli: cannot create '%D/there': it is a folder, and this form of output is one file\n", ""},
      {"a report over the source", "$PASLEX -o %D/p.pas %D/p.pas", 2,
       "paslex-cli: '%D/p.pas' is the source '%D/p.pas': the report would replace it\n", ""},
      {"NUL bytes on standard input, refused at once", "head -c 100000000 /dev/zero 2>/dev/null | $CEQCHECK -", 2,
       "ceqcheck-cli: standard input is not a text file: it holds NUL bytes\n", ""},
  };
  // Each case runs from inside the folder, so a relative output such as ./- would land there.
  // LANG=C.UTF-8 pins the English messages.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = Shell("cd " + d + " && LANG=C.UTF-8 " + Replace(c.line, "%D", d));
    EXPECT_EQ(result.status, c.status);
    // Standard error must match exactly, but standard output only has to contain the expected
    // text.
    EXPECT_EQ(result.err, Replace(c.err, "%D", d));
    if (!c.out.empty()) {
      EXPECT_NE(result.out.find(Replace(c.out, "%D", d)), std::string::npos) << result.out;
    }
  }
}

// head closes the pipe after 100 bytes. The tool's own status must be 0 with nothing on standard
// error, and not the 141 that a death by SIGPIPE would give.
TEST(ConsoleUnix, AClosedPipeEndsTheRunQuietly) {
  TempDir dir;
  std::string source;
  while (source.size() < (std::size_t{12} << 20)) source += "x := 12; { 注释 } 'abc' begin\r\n";
  WriteFileBytes(dir.file("big.pas"), source);
  // The string literals become std::string one at a time, so form can be added to the command
  // line.
  for (const std::string form : {"--gbk", "--utf8", "--json"}) {
    SCOPED_TRACE(form);
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = Shell("$PASLEX " + form + " " + dir.file("big.pas") +
                                   " | head -c 100 >/dev/null; echo \"${PIPESTATUS[0]}\"");
    EXPECT_EQ(result.out, "0\n");
    EXPECT_EQ(result.err, "");
    // It stops soon, not at the end of the source.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  }
  // A batch too.
  const RunResult batch = Shell("$PASLEX " + dir.file("big.pas") + " " + dir.file("big.pas") +
                                " | head -c 100 >/dev/null; echo \"${PIPESTATUS[0]}\"");
  EXPECT_EQ(batch.out, "0\n");
  EXPECT_EQ(batch.err, "");
}

TEST(ConsoleUnix, EndlessStandardInputIsRefusedAtTheLimit) {
  // Held to the 2 GB limit as it comes, in little memory: under a limit of
  // address space far below it (which AddressSanitizer, reserving its
  // shadow, cannot run under), and a peak far below it either way.
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  // A 400,000,000-byte address-space cap means the tool has to refuse the stream while reading it,
  // not after taking it all in. Under AddressSanitizer no cap is set, and only the peak check
  // below bounds memory.
  const std::string limit = "prlimit --as=400000000 ";
#endif
  const auto started = std::chrono::steady_clock::now();
  // yes keeps writing until the tool stops reading; its complaint about the broken pipe is thrown
  // away so it cannot land in result.err.
  const RunResult result = Shell("yes 'x := 1;' 2>/dev/null | " + limit + "$PASLEX -");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "paslex-cli: cannot open standard input: File too large\n");
  EXPECT_EQ(result.out, "");
  // 200 * 1024 kilobytes is 200 MiB, half the address-space cap.
  EXPECT_LT(result.peakKilobytes, 200 * 1024);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(ConsoleUnix, StoppedBySignalsLeavesNoTemporaryFile) {
  TempDir dir;
  std::string source;
  while (source.size() < (std::size_t{48} << 20)) source += "x := 12; { 注释 } 'abc' begin\r\n";
  WriteFileBytes(dir.file("big.pas"), source);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // The older report is written again each round, and it must survive the killed run unchanged.
    WriteFileBytes(dir.file("r.txt"), "an older report");
    // fork and execl run the tool itself, not a shell, so pid is the tool's process, the signal
    // reaches it and waitpid sees its own end. _exit(127) ends a child whose exec failed without
    // running the test's exit handlers.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(kPaslex.c_str(), kPaslex.c_str(), "-o", dir.file("r.txt").c_str(), dir.file("big.pas").c_str(), nullptr);
      ::_exit(127);
    }
    // Once the temporary file is there, and growing.
    const auto started = std::chrono::steady_clock::now();
    // The loop waits up to ten seconds for a nonempty file whose name starts with ".r.txt."; if
    // none appears, the signal is sent anyway.
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
      bool writing = false;
      for (const auto& entry : fs::directory_iterator(dir.path()))
        writing = writing || (entry.path().filename().string().starts_with(".r.txt.") && entry.file_size() > 0);
      if (writing) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The tool must end as killed by the signal itself, not by exiting with a status after it
    // cleans up.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // After sorting, the folder must hold exactly the source and the old report, with no temporary
    // file left.
    EXPECT_EQ(names, (std::vector<std::string>{"big.pas", "r.txt"}));
    EXPECT_EQ(ReadFileBytes(dir.file("r.txt")), "an older report");
  }
}

TEST(ConsoleUnix, ANewReportTakesTheModeTheUmaskLeaves) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "x:=1;\n");
  // The mode is 0666 with the mask's bits cleared: 022 gives 0644, 027 gives 0640 and 077 gives
  // 0600.
  for (const auto& [mask, mode] : {std::pair{"022", 0644}, {"027", 0640}, {"077", 0600}}) {
    SCOPED_TRACE(mask);
    // Removing the report first means each round creates a new file, instead of reusing one made
    // under an earlier mask.
    fs::remove(dir.file("r.txt"));
    ASSERT_EQ(Shell(std::string("umask ") + mask + "; $PASLEX -o " + dir.file("r.txt") + " " + dir.file("p.pas")).status,
              0);
    struct stat status {};
    ASSERT_EQ(::stat(dir.file("r.txt").c_str(), &status), 0);
    // 07777 keeps the permission bits together with setuid, setgid and sticky, and drops the
    // file-type bits.
    EXPECT_EQ(status.st_mode & 07777, static_cast<mode_t>(mode));
  }
}

TEST(ConsoleUnix, MessagesInTheUsersLanguage) {
  TempDir dir;
  const RunResult english = Shell("LANG=C.UTF-8 $PASLEX " + dir.file("gone.pas"));
  // rfind(prefix, 0) == 0 is a starts-with test. The reason after ": " comes from the C library
  // and is not checked.
  EXPECT_EQ(english.err.rfind("paslex-cli: cannot open '" + dir.file("gone.pas") + "': ", 0), 0u) << english.err;
  const RunResult usage = Shell("LANG=C.UTF-8 $CEQCHECK --bogus");
  EXPECT_EQ(usage.err, "ceqcheck-cli: unknown option '--bogus'\nTry 'ceqcheck-cli --help' for more information.\n");
  // The English checks have already run when the rest is skipped.
  if (!HasLocale("zh_CN.utf8")) GTEST_SKIP() << "no zh_CN.UTF-8 locale";
  const RunResult chinese = Shell("LANG=zh_CN.UTF-8 $PASLEX " + dir.file("gone.pas"));
  EXPECT_EQ(chinese.err.rfind("paslex-cli: 无法打开“" + dir.file("gone.pas") + "”：", 0), 0u) << chinese.err;
  // An empty LC_ALL keeps a value set in the environment from overriding LANG.
  const RunResult chineseUsage = Shell("LANG=zh_CN.UTF-8 LC_ALL= $CEQCHECK --bogus");
  EXPECT_EQ(chineseUsage.err, "ceqcheck-cli: 未知的选项“--bogus”\n请尝试执行“ceqcheck-cli --help”来获取更多信息。\n");
  WriteFileBytes(dir.file("e.pas"), "");
  WriteFileBytes(dir.file("p.pas"), "x\n");
  // Standard output goes to /dev/null, leaving only the warning about the empty source to compare.
  const RunResult empty = Shell("LANG=zh_CN.UTF-8 $PASLEX " + dir.file("p.pas") + " " + dir.file("e.pas") + " >/dev/null");
  EXPECT_EQ(empty.err, "paslex-cli: " + dir.file("e.pas") + "：源文件为空，没有可分析的内容\n");
  EXPECT_NE(Shell("LANG=zh_CN.UTF-8 $PASLEX --help").out.find("用法：paslex-cli [选项]... 文件..."), std::string::npos);
}

TEST(ConsoleUnix, OnATerminal) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "x:=1;\n");
  WriteFileBytes(dir.file("a.c"), "if (a = b) x();\n");
  // The report in UTF-8 on a UTF-8 terminal; as asked for with --gbk; GBK into a pipe.
  const std::string utf8 = OnATerminal("LANG=C.UTF-8 " + kPaslex + " " + dir.file("p.pas"));
  EXPECT_NE(utf8.find("x   标识符"), std::string::npos) << utf8;
  const std::string gbk = OnATerminal("LANG=C.UTF-8 " + kPaslex + " --gbk " + dir.file("p.pas"));
  EXPECT_NE(gbk.find(Gbk("x   标识符")), std::string::npos);
  EXPECT_EQ(Shell("LANG=C.UTF-8 $PASLEX " + dir.file("p.pas")).out, Gbk("x   标识符\r\n:=   赋值运算符\r\n1   常数\r\n;   分隔符\r\n分析完毕！\r\n"));
  const std::string latin = OnATerminal("LANG=C " + kPaslex + " " + dir.file("p.pas"));
  // With LANG=C the terminal does not take UTF-8, so the report falls back to the Gbk form, the
  // same form a pipe always gets.
  EXPECT_NE(latin.find(Gbk("x   标识符")), std::string::npos);  // a terminal that takes no UTF-8

  // Diagnostics in gcc's colours on a terminal, changed by GCC_COLORS; none into a pipe or when told.
  const std::string colored = OnATerminal(kCeqcheck + " --diagnostics " + dir.file("a.c"));
  // These are gcc's escape sequences: 01 is bold for the location, 01;35 is bold magenta for
  // "warning:", and each \033[m\033[K resets the colour and erases to the end of the line.
  EXPECT_NE(colored.find("\033[01m\033[K" + dir.file("a.c") + ":1:1:\033[m\033[K \033[01;35m\033[Kwarning:\033[m\033[K"),
            std::string::npos)
      << colored;
  EXPECT_NE(colored.find("\033[01;32m\033[K^~~~~~~~~~~~~~~\033[m\033[K"), std::string::npos);
  // GCC_COLORS here sets only the warning colour; the other colours keep their defaults.
  const std::string yellow = OnATerminal(kCeqcheck + " --diagnostics " + dir.file("a.c"), "GCC_COLORS='warning=01;33'");
  EXPECT_NE(yellow.find("\033[01;33m\033[Kwarning:"), std::string::npos);
  // --color=never wins over a terminal, and --color=always wins over a pipe.
  EXPECT_EQ(OnATerminal(kCeqcheck + " --diagnostics --color=never " + dir.file("a.c")).find('\033'), std::string::npos);
  EXPECT_EQ(Shell("$CEQCHECK --diagnostics " + dir.file("a.c")).out.find('\033'), std::string::npos);
  EXPECT_NE(Shell("$CEQCHECK --diagnostics --color=always " + dir.file("a.c")).out.find('\033'), std::string::npos);

  // A batch that takes longer than a second tells how far it has come, and
  // leaves the line clean; not when standard error is no terminal.
  const std::string batch = "(sleep 1.5; echo x) | " + kPaslex + " -j1 " + dir.file("p.pas") + " - " + dir.file("p.pas");
  // Standard output goes to /dev/null inside the pseudo-terminal, so only standard error's
  // progress text is captured.
  const std::string progress = OnATerminal("bash -c '" + batch + " >/dev/null'");
  // \r goes back to the start of the line, and \033[K erases what a longer earlier count left
  // behind.
  EXPECT_NE(progress.find("\rpaslex-cli: 2 of 3 sources\033[K"), std::string::npos) << progress;
  // The last \r\033[K leaves the line blank once the batch is done.
  EXPECT_NE(progress.find("\r\033[K"), std::string::npos);
  EXPECT_EQ(Shell(batch + " >/dev/null").err, "");
}

// A UTF-8 and a GBK source with Chinese and a tab before the if.
struct ChineseSources {
  // dir is declared before utf8 and gbk, so it is built first; both paths call dir.file in their
  // initialisers.
  TempDir dir;
  std::string utf8 = dir.file("u.c");
  std::string gbk = dir.file("g.c");
  ChineseSources() {
    const std::string line = "int x;\n/* 中文注释 */\tif (a = 2) x = 1;\n";
    WriteFileBytes(utf8, line);
    WriteFileBytes(gbk, Gbk(line));
  }
};

// In characters, the second line has 3 + 4 + 3 + 1 = 11 before the if, which gives the JSON
// position [2, 12].
TEST(ConsoleUnix, ColumnsAreBytesOrDisplayPlaces) {
  ChineseSources s;
  // Only the text before the first newline is kept, so the lines that follow it are ignored; text
  // without a newline is kept whole.
  const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
  const std::string message = ": warning: \"=\" in an if condition; \"==\" may be meant [ceqcheck]";
  // "/* " 3, 中文注释 12 bytes in UTF-8 and 8 in GBK, " */" 3, a tab 1.
  EXPECT_EQ(firstLine(Shell("$CEQCHECK --diagnostics " + s.utf8).out), s.utf8 + ":2:20" + message);
  EXPECT_EQ(firstLine(Shell("$CEQCHECK --diagnostics " + s.gbk).out), s.gbk + ":2:16" + message);
  // On a screen: 中文注释 takes 8 places, and the tab goes on from 14 to 16.
  EXPECT_EQ(firstLine(Shell("$CEQCHECK --diagnostics --column-unit=display " + s.utf8).out), s.utf8 + ":2:17" + message);
  EXPECT_EQ(firstLine(Shell("$CEQCHECK --diagnostics --column-unit=display " + s.gbk).out), s.gbk + ":2:17" + message);
  // JSON counts characters, as before.
  EXPECT_NE(Shell("$CEQCHECK --json " + s.gbk).out.find("\"positions\": [[2, 12], null]"), std::string::npos);
}

TEST(ConsoleUnix, VimLandsOnTheIf) {
  const std::string vim = "/usr/bin/vim";
  if (!fs::exists(vim)) GTEST_SKIP() << "no " << vim;
  ChineseSources s;
  // Vim as it comes: a UTF-8 file in a UTF-8 session, a GBK file as its bytes.
  for (const auto& [file, locale] : {std::pair{s.utf8, "C.UTF-8"}, {s.gbk, "C"}}) {
    SCOPED_TRACE(file);
    const std::string findings = s.dir.file("findings.txt");
    const std::string landed = s.dir.file("landed.txt");
    WriteFileBytes(findings, Shell("$CEQCHECK --diagnostics " + file).out);
    // -es is silent Ex mode; -N, -u NONE and -i NONE mean no compatible mode, no vimrc and no
    // viminfo. cfile reads the findings with the default errorformat, and cc 1 goes to the first
    // one. col('.') is a byte index and Vim slices are inclusive, so the two bytes at the cursor
    // are written, and writefile adds the newline.
    const RunResult result = Shell(std::string("LANG=") + locale + " " + vim + " -es -N -u NONE -i NONE -c 'cfile " +
                                   findings + "' -c 'cc 1' -c \"call writefile([getline('.')[col('.') - 1 : col('.')]], '" +
                                   landed + "')\" -c 'qa!'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(landed), "if\n");
  }
}

TEST(ConsoleUnix, EmacsLandsOnTheIfWithDisplayColumns) {
  const std::string emacs = "/usr/bin/emacs";
  if (!fs::exists(emacs)) GTEST_SKIP() << "no " << emacs;
  ChineseSources s;
  for (const std::string& file : std::vector<std::string>{s.utf8, s.gbk}) {
    SCOPED_TRACE(file);
    const std::string findings = s.dir.file("findings.txt");
    WriteFileBytes(findings, Shell("$CEQCHECK --diagnostics --column-unit=display " + file).out);
    // Emacs' compilation mode as it comes, the file read as Emacs reads it
    // (GBK as GBK, which it knows by its language setting).
    const std::string lisp =
        "(progn (setq inhibit-message t) (prefer-coding-system 'gbk) (prefer-coding-system 'utf-8)"
        " (find-file \"" + findings + "\") (compilation-mode) (compilation--ensure-parse (point-max))"
        " (goto-char (point-min)) (compile-goto-error)"
        " (princ (buffer-substring-no-properties (point) (+ (point) 2))))";
    // Replace escapes each double quote in the Lisp, so it survives inside the double-quoted bash
    // argument.
    const RunResult result = Shell(emacs + " --batch -Q --eval \"" + Replace(lisp, "\"", "\\\"") + "\"");
    EXPECT_EQ(result.out, "if") << result.err;
  }
}

}  // namespace
