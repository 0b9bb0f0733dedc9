#include "support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "encoding.h"

std::string Gbk(std::string_view utf8) { return Utf8ToGb18030(utf8); }

std::vector<std::string> Utf8Lines(const LineList& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(Gb18030ToUtf8(lines[i]));
  return out;
}

MarkPictures PicturesOf(const Markup& markup, std::size_t textLength) {
  MarkPictures pictures{std::string(textLength, '.'), std::string(textLength, '.')};
  markup.forEachColorRun([&](const Markup::Run& run) {
    pictures.colors.replace(run.start, run.length, run.length, run.color == MarkColor::Navy ? 'n' : 'g');
  });
  markup.forEachBoldRun(
      [&](const Markup::Run& run) { pictures.bold.replace(run.start, run.length, run.length, 'B'); });
  for (std::string* picture : {&pictures.colors, &pictures.bold}) {
    const std::size_t last = picture->find_last_not_of('.');
    picture->resize(last == std::string::npos ? 0 : last + 1);
  }
  return pictures;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "analyzers-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
