/*
 * Supplies the benchmarks' inputs: generated Pascal and C made by repeating a sample unit with a
 * counter in its names, and real sources found on the machine, which can be listed, joined into
 * one cached file in the temporary folder, cut to a prefix, or turned into analysed text. The
 * real-source functions return an empty string or list when their folder is absent, and the
 * benches treat that as having no sources, then fall back to generated text or skip.
 */
#include "corpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "analysed_text.h"

namespace {

// Each {N} becomes the copy's index, so the repeated units keep distinct names; the sample mixes
// brace, (* *) and // comments and a string with a doubled quote.
constexpr const char* kPascalUnit = R"(unit Shapes{N};

{ Geometry helpers: areas, perimeters and a few conversions.
  Written for the exercises of chapter 7. }

interface

uses SysUtils, Math;

type
  TPoint = record
    X, Y: Double;
  end;

  TShape = class
  private
    FName: string;
    FOrigin: TPoint;
  public
    constructor Create(const AName: string);
    function Area: Double; virtual; abstract;
    property Name: string read FName;
  end;

const
  MaxShapes = 1024;
  Greeting = 'Hello, shapes!';  // shown at start-up
  Ratio = 3.14159;

implementation

(* The constructor only keeps the name; the origin starts at 0, 0. *)
constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
  FOrigin.X := 0;
  FOrigin.Y := 0;
end;

function Clamp(Value, Low, High: Integer): Integer;
var
  I: Integer;
begin
  if Value < Low then
    Result := Low
  else if Value > High then
    Result := High
  else
    Result := Value;
  for I := 1 to 10 do
    if (I mod 2 = 0) and (I <> Value) then
      Inc(Result, I * 2 - 1);
  while Result >= High do
    Result := Result div 2;
  WriteLn('Clamp(', Value, ') = ', Result, '; it''s done');
end;

end.
)";

// The sample holds one assignment in an if condition, "if (result = 0)", so every copy gives the C
// checks a finding.
constexpr const char* kCUnit = R"(#include <stdio.h>
#include <stdlib.h>
#include "shapes{N}.h"

/* Geometry helpers: areas, perimeters and a few conversions.
   Written for the exercises of chapter 7. */

struct point {
    double x, y;
};

static int clamp(int value, int low, int high)
{
    int i, result;
    if (value < low)
        result = low;
    else if (value > high)
        result = high;
    else
        result = value;
    for (i = 1; i <= 10; i++) {
        if ((i % 2 == 0) && (i != value))
            result += i * 2 - 1;
    }
    while (result >= high)
        result = result / 2;
    if (result = 0) /* the classic mistake */
        printf("clamp(%d) = %d\n", value, result);
    return result;
}

int main(int argc, char **argv)
{
    struct point p = { 1.5, 2.5 };
    if (argc > 1) p.x = atof(argv[1]);
    if (p.x <= p.y) p.y = p.x;  // keep them ordered
    printf("%f %f\n", p.x, p.y);
    return clamp(argc, 0, 4);
}
)";

std::string repeated(const char* unit, std::size_t bytes) {
  std::string source;
  const std::string text = unit;
  // Whole copies are appended until the size is reached, so the source can overshoot `bytes` by up
  // to one unit.
  for (int n = 0; source.size() < bytes; ++n) {
    std::string copy = text;
    // The search restarts from the front after each replacement; for example, the copy with n = 2
    // starts "unit Shapes2;".
    for (std::size_t at; (at = copy.find("{N}")) != std::string::npos;) copy.replace(at, 3, std::to_string(n));
    source += copy;
  }
  // A source that fails conversion yields an empty string.
  return AnalysedTextOfSource(source).value_or("");
}

}  // namespace

std::string GeneratedPascal(std::size_t bytes) { return repeated(kPascalUnit, bytes); }

std::string GeneratedC(std::size_t bytes) { return repeated(kCUnit, bytes); }

std::string FreePascalFolder() {
  std::error_code error;
  // Only this fixed folder is looked at; the result is empty when it is absent.
  return std::filesystem::is_directory("/usr/share/fpcsrc", error) ? "/usr/share/fpcsrc" : "";
}

std::string CFolder() {
  // The C sources come from the ANALYZERS_C_SOURCES environment variable, and the result is empty
  // when it is unset or names no directory.
  const char* folder = std::getenv("ANALYZERS_C_SOURCES");
  std::error_code error;
  return folder != nullptr && std::filesystem::is_directory(folder, error) ? folder : "";
}

std::vector<std::string> FilesUnder(const std::string& folder, const std::vector<std::string>& extensions) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    // The extension includes its dot and is matched case-sensitively, so ".PAS" is not picked up.
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
      files.push_back(entry.path().string());
  }
  // Sorting fixes the order, so the joined file and the per-file work are the same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files joined into one in the temporary folder, made once.
std::string joined(const std::vector<std::string>& files, const std::string& name) {
  namespace fs = std::filesystem;
  if (files.empty()) return {};
  const fs::path target = fs::temp_directory_path() / name;
  std::error_code error;
  // An existing joined file is reused as it stands; it is written under a ".part" name and then
  // renamed, so an interrupted write never leaves a target that looks finished.
  if (!fs::exists(target, error)) {
    const fs::path partial = target.string() + ".part";
    {
      std::ofstream out(partial, std::ios::binary);
      for (const std::string& file : files) out << readAll(file);
    }
    fs::rename(partial, target, error);
  }
  return target.string();
}

std::string analysedOf(const std::vector<std::string>& files) {
  std::string all;
  // Each file is converted on its own, and a file that fails conversion adds nothing.
  for (const std::string& file : files) all += AnalysedTextOfSource(readAll(file)).value_or("");
  return all;
}

}  // namespace

std::string FreePascalAsOneFile() {
  // ".inc" files are left out here, unlike in FreePascalAnalysed.
  return joined(FilesUnder(FreePascalFolder(), {".pas", ".pp"}), "analyzers-bench-fpc.pas");
}

std::string CAsOneFile() { return joined(FilesUnder(CFolder(), {".c"}), "analyzers-bench-libc.c"); }

std::string FreePascalAnalysed() { return analysedOf(FilesUnder(FreePascalFolder(), {".pas", ".pp", ".inc"})); }

std::string CAnalysed() { return analysedOf(FilesUnder(CFolder(), {".c"})); }

namespace {

// The first `bytes` of a file, cut at a line's end; empty without the file.
std::string prefixOf(const std::string& file, std::size_t bytes) {
  if (file.empty()) return {};
  std::ifstream in(file, std::ios::binary);
  std::string text(bytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(bytes));
  // The string shrinks to what was actually read when the file is shorter than `bytes`.
  text.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t end = text.rfind('\n');
  // The text is cut after the last newline; for example, 10 bytes of "ab\ncd\nefghij" give
  // "ab\ncd\n", and text with no newline is kept whole.
  text.resize(end == std::string::npos ? text.size() : end + 1);
  return text;
}

}  // namespace

// This is a prefix of the raw joined file, not of analysed text.
std::string FreePascalPrefix(std::size_t bytes) { return prefixOf(FreePascalAsOneFile(), bytes); }

std::string CPrefix(std::size_t bytes) { return prefixOf(CAsOneFile(), bytes); }
