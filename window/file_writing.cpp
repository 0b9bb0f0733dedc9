/*
 * Writes through a SafeFile in pieces of at most a megabyte, checking the stop token between them,
 * and commits only when not stopped. WriteReportFile builds the whole report before it opens the
 * file.
 */
#include "file_writing.h"

#include <algorithm>

#include "qt_text.h"
#include "report.h"

namespace {

// The most that is written between two looks at the stop token.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

}  // namespace

void StoppableOutput::write(std::string_view bytes) {
  // Once stopped, the remaining bytes are dropped. CommitUnlessStopped then sees the same stop and
  // commits nothing.
  while (!bytes.empty() && !stop_.stop_requested()) {
    const std::size_t piece = std::min(bytes.size(), kPieceBytes);
    out_.write(bytes.substr(0, piece));
    bytes.remove_prefix(piece);
  }
}

std::optional<WrittenFile> CommitUnlessStopped(SafeFile& file, const std::stop_token& stop) {
  if (stop.stop_requested()) return std::nullopt;  // the file's destructor removes what was written
  file.commit();
  return WrittenFile{file.failure(), file.cause()};
}

std::optional<WrittenFile> WriteReportFile(const QString& listText, const std::string& path,
                                           const std::stop_token& stop) {
  const std::string report = ReportOfListText(Utf16Of(listText));
  // Checked before the file is opened, so a stop during the report's building creates no file.
  if (stop.stop_requested()) return std::nullopt;
  SafeFile file(path);
  if (file.isOpen()) StoppableOutput(file, stop).write(report);
  return CommitUnlessStopped(file, stop);
}
