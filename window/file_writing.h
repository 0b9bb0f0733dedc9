#pragma once

#include <QString>

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "files.h"

// Whether a file took its place, and why not.
struct WrittenFile {
  Failure failure = Failure::None;  // CannotCreate or CannotWrite
  std::string cause;                // in plain words
};

// What a SafeFile is written through when the writing may be asked to stop:
// the bytes go on to the file until then, and are dropped after.
class StoppableOutput final : public ByteOutput {
 public:
  StoppableOutput(ByteOutput& out, const std::stop_token& stop) : out_(out), stop_(stop) {}
  void write(std::string_view bytes) override;

 private:
  ByteOutput& out_;
  std::stop_token stop_;
};

// Puts a file that was written (or given up) in its place: std::nullopt, and
// nothing left behind, when stopped; else whether it took its place.
std::optional<WrittenFile> CommitUnlessStopped(SafeFile& file, const std::stop_token& stop);

// Writes the Results list's whole text (its raw text, one character per
// document position) safely to `path` as the report file: GB18030, CR LF
// after every line.
std::optional<WrittenFile> WriteReportFile(const QString& listText, const std::string& path,
                                           const std::stop_token& stop);
