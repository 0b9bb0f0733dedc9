#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string drain(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// Runs a program with arguments and standard input; collects what it writes.
Result run(const std::string& program, std::vector<std::string> args, const std::string& input = "") {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  std::thread feeder([&] {
    ::write(in[1], input.data(), input.size());
    ::close(in[1]);
  });
  Result result;
  std::thread errReader([&] { result.err = drain(err[0]); });
  result.out = drain(out[0]);
  errReader.join();
  feeder.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

const std::string kPaslex = PASLEX_CLI;
const std::string kCeqcheck = CEQCHECK_CLI;

TEST(PaslexCli, WritesTheReportAsTheWindowExportsIt) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "x:=1;\n");
  const Result result = run(kPaslex, {dir.file("p.pas")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Gbk("x   标识符\r\n:=   赋值运算符\r\n1   常数\r\n;   分隔符\r\n分析完毕！\r\n"));
  EXPECT_EQ(result.err, "");
}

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

TEST(PaslexCli, Utf8ForATerminal) {
  const Result result = run(kPaslex, {"--utf8", "-"}, "a;\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "a   标识符\n;   分隔符\n分析完毕！\n");
}

TEST(PaslexCli, JsonGivesLinesAndMarkUp) {
  const Result result = run(kPaslex, {"--json", "-"}, "if {c} 'x\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "{\"lines\": [\"if   关键字\", \"'x\\r   错误引用的常量字符串\", \"分析完毕！\"],\n"
            " \"colors\": [[3, 3, \"navy\"], [7, 3, \"green\"]],\n"
            " \"bold\": [[0, 2]]}\n");
}

TEST(CeqcheckCli, LinesEndingInBreaksEndOnce) {
  const Result result = run(kCeqcheck, {"-"}, "if (a=b)\nif(a=b)\nif (a == b)\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "if (a=b)\r\nif(a=b)\r\n" + Gbk("分析完毕！\r\n"));
}

TEST(CeqcheckCli, JsonHasNoMarkUp) {
  const Result result = run(kCeqcheck, {"--json", "-"}, "if(a=b)\n");
  EXPECT_EQ(result.out, "{\"lines\": [\"if(a=b)\\r\", \"分析完毕！\"],\n \"colors\": [],\n \"bold\": []}\n");
}

TEST(ConsoleTools, SourceWithoutCharactersIsRefused) {
  TempDir dir;
  for (const std::string source : {"", "\r\n", "\n\n\n", "{\\rtf1\\par}"}) {
    for (const std::string& program : {kPaslex, kCeqcheck}) {
      SCOPED_TRACE(program + " on \"" + source + "\"");
      const Result result = run(program, {"-o", dir.file("r.txt"), "-"}, source);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "请输入源代码\n");
      EXPECT_FALSE(fs::exists(dir.file("r.txt")));
    }
  }
}

TEST(ConsoleTools, RichTextIsAnalysedAsItsText) {
  // A Pascal source saved by a word processor, with Chinese in GBK \'hh bytes,
  // and the same source as a plain GBK file.
  const std::string rtf = TEST_DATA_DIR "/rtf/word_pascal.rtf";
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

TEST(ConsoleTools, TwoCharactersAreSource) {
  const Result result = run(kPaslex, {"--utf8", "-"}, "ab");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "ab   标识符\n分析完毕！\n");
}

TEST(ConsoleTools, InputErrors) {
  TempDir dir;
  fs::create_directory(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  WriteFileBytes(dir.file("binary"), std::string("MZ\0\0", 4));
  const struct {
    const char* name;
    std::string path;
    std::string message;
  } cases[] = {
      {"missing", dir.file("missing.pas"), "cannot open '" + dir.file("missing.pas") + "': No such file or directory"},
      {"directory", dir.file("folder"), "cannot open '" + dir.file("folder") + "': Is a directory"},
      {"FIFO", dir.file("fifo"), "cannot open '" + dir.file("fifo") + "': Not a regular file"},
      {"device", "/dev/zero", "cannot open '/dev/zero': Not a regular file"},
      {"binary", dir.file("binary"), "'" + dir.file("binary") + "' is not a text file: it holds NUL bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = run(kPaslex, {"-o", dir.file("r.txt"), c.path});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "paslex-cli: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir.file("r.txt")));
  }
}

TEST(ConsoleTools, OutputErrorsLeaveNoFile) {
  TempDir dir;
  WriteFileBytes(dir.file("p.pas"), "x\n");
  fs::create_directory(dir.file("folder"));
  const struct {
    const char* name;
    std::string output;
    std::string message;
  } cases[] = {
      {"missing folder", dir.file("none/r.txt"), "cannot create '" + dir.file("none/r.txt") + "': No such file or directory"},
      {"onto a directory", dir.file("folder"), "cannot create '" + dir.file("folder") + "': Is a directory"},
      {"full device", "/dev/full", "cannot write '/dev/full': No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = run(kCeqcheck, {dir.file("p.pas"), "-o", c.output});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "ceqcheck-cli: " + c.message + "\n");
  }
  EXPECT_TRUE(fs::is_empty(dir.file("folder")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(ConsoleTools, UsageAndHelp) {
  const Result help = run(kPaslex, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: paslex-cli"), std::string::npos);
  EXPECT_NE(help.out.find("--utf8"), std::string::npos);
  EXPECT_NE(help.out.find("terminal"), std::string::npos);

  const Result version = run(kCeqcheck, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("ceqcheck-cli ", 0), 0u);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--bogus", "x"}, {"a", "b"}, {"-o"}}) {
    const Result result = run(kPaslex, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Try 'paslex-cli --help'"), std::string::npos);
  }
}

}  // namespace
