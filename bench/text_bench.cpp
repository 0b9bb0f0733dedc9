// Building the analysed text from a source file's bytes, as the console tools
// do: MB/s of source for AnalysedTextOfSource on the Free Pascal sources, on
// GBK Chinese and on UTF-8 Chinese. Each figure is the median of five runs.
//
// Each text is measured twice. "fresh_memory": each run's text lands in
// memory new to the process, as in a console run; where the kernel is slow to
// hand out pages (some virtual machines take over 10 µs a page), that alone
// can cost more than building the text. "reused_memory": the C library keeps
// freed memory and hands it out again, so the figure is the building alone.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysed_text.h"
#include "encoding.h"

namespace {

constexpr std::size_t kGeneratedBytes = 32 << 20;

// Every .pas and .pp file under /usr/share/fpcsrc, sorted by path and joined
// as they are; empty when the Free Pascal sources are not installed.
const std::string& freePascalBytes() {
  static const std::string bytes = [] {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator("/usr/share/fpcsrc", error)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && (extension == ".pas" || extension == ".pp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string all;
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }();
  return bytes;
}

// A learner's program with its comments and messages in Chinese.
constexpr const char* kChineseUnit = R"(program 成绩统计{N};
{ 第{N}题：输入全班学生的成绩，求出平均分、最高分和最低分，
  并按分数段统计人数。要求使用数组和循环结构完成。 }
const
  最多人数 = 100;  // 班级人数的上限
var
  成绩: array[1..最多人数] of Integer;
  人数, 序号, 总分, 最高, 最低: Integer;
  平均: Real;
begin
  WriteLn('请输入学生人数（不超过一百人）：');
  ReadLn(人数);
  总分 := 0; 最高 := 0; 最低 := 100;
  for 序号 := 1 to 人数 do
  begin
    Write('请输入第', 序号, '位同学的成绩：');
    ReadLn(成绩[序号]);
    (* 累计总分，同时更新最高分与最低分 *)
    总分 := 总分 + 成绩[序号];
    if 成绩[序号] > 最高 then 最高 := 成绩[序号];
    if 成绩[序号] < 最低 then 最低 := 成绩[序号];
  end;
  平均 := 总分 / 人数;
  WriteLn('平均分为：', 平均:0:2, '，最高分为：', 最高, '，最低分为：', 最低);
  { 注意：除数为零时程序会出错，应当先判断人数是否大于零。
    思考题：如何找出成绩高于平均分的同学？请写出你的想法。 }
  WriteLn('统计完毕，谢谢使用！祝你学习进步、天天开心。');
end.
)";

const std::string& utf8Chinese() {
  static const std::string text = [] {
    std::string source;
    for (int n = 0; source.size() < kGeneratedBytes; ++n) {
      std::string copy = kChineseUnit;
      for (std::size_t at; (at = copy.find("{N}")) != std::string::npos;) copy.replace(at, 3, std::to_string(n));
      source += copy;
    }
    return source;
  }();
  return text;
}

const std::string& gbkChinese() {
  static const std::string text = Utf8ToGb18030(utf8Chinese());
  return text;
}

// Large blocks from the heap, kept when freed, or each its own mapping, handed
// back when freed (the C library's default for blocks this large).
void keepFreedMemory(bool keep) {
  mallopt(M_MMAP_MAX, keep ? 0 : 65536);
  mallopt(M_TRIM_THRESHOLD, keep ? 1 << 30 : 128 * 1024);
  if (!keep) malloc_trim(0);
}

void analysedText(benchmark::State& state, const std::string& source, bool reuseMemory) {
  if (source.empty()) {
    state.SkipWithError("the Free Pascal sources are not installed (package fpc-source)");
    return;
  }
  keepFreedMemory(reuseMemory);
  std::size_t bytes = AnalysedTextOfSource(source).value_or("").size();  // untimed: the tables, the memory
  for (auto _ : state) {
    const std::optional<std::string> text = AnalysedTextOfSource(source);
    bytes = text ? text->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  keepFreedMemory(false);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
  state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}

void registerAll() {
  const struct {
    const char* name;
    const std::string& (*source)();
  } sources[] = {{"FreePascalSources", freePascalBytes}, {"GbkChinese", gbkChinese}, {"Utf8Chinese", utf8Chinese}};
  for (const bool reuse : {true, false}) {
    for (const auto& s : sources) {
      const auto source = s.source;
      const std::string name =
          std::string("AnalysedTextOfSource/") + s.name + (reuse ? "/reused_memory" : "/fresh_memory");
      benchmark::RegisterBenchmark(name.c_str(),
                                   [source, reuse](benchmark::State& state) { analysedText(state, source(), reuse); })
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
