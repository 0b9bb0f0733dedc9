#include "corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "analysed_text.h"

namespace {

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
  for (int n = 0; source.size() < bytes; ++n) {
    std::string copy = text;
    for (std::size_t at; (at = copy.find("{N}")) != std::string::npos;) copy.replace(at, 3, std::to_string(n));
    source += copy;
  }
  return AnalysedTextOfSource(source).value_or("");
}

}  // namespace

std::string GeneratedPascal(std::size_t bytes) { return repeated(kPascalUnit, bytes); }

std::string GeneratedC(std::size_t bytes) { return repeated(kCUnit, bytes); }

std::string PascalFilesUnder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return {};
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".pas" || extension == ".pp" || extension == ".inc"))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::string all;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    all += AnalysedTextOfSource(bytes).value_or("");
  }
  return all;
}
