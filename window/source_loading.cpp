/*
 * Reads a source file for the editor and, for the import command, turns it into a document away
 * from the window. LoadSource reads the whole file under the size limit. It takes the rich-text
 * path when the bytes look like RTF; otherwise it detects the encoding and decodes everything
 * after the byte-order mark, one slice at a time, into one QString. ImportSource wraps it: it
 * builds the QTextDocument only when the load succeeded, and gives std::nullopt whenever a stop
 * was asked. Failures come back as values in the result, never as exceptions.
 */
#include "source_loading.h"

#include <QFile>
#include <QTextDocument>

#include "decoding.h"
#include "files.h"
#include "rtf_reader.h"
#include "source_editor.h"

namespace {

LoadedSource failed(Failure failure, const QString& cause = {}) {
  LoadedSource source;
  source.failure = failure;
  source.cause = cause;
  return source;
}

}  // namespace

LoadedSource LoadSource(const QString& path, const std::stop_token& stop) {
  const SourceFile file = ReadSourceFile(QFile::encodeName(path).toStdString(), kMaxEditorSourceBytes);
  if (file.failure == Failure::CannotOpen)
    return failed(Failure::CannotOpen, QString::fromStdString(file.cause));
  // Only CannotOpen keeps the system's cause; any other read failure, CannotRead included, is
  // reported as NotText with no cause.
  if (file.failure != Failure::None) return failed(Failure::NotText);
  if (LooksLikeRtf(file.bytes)) {
    std::optional<RtfDocument> document = ReadRtf(file.bytes);
    // An RTF file that ReadRtf cannot parse is refused, not shown as plain text.
    if (!document) return failed(Failure::NotText);
    LoadedSource source;
    source.text = QString::fromUtf16(document->text.data(), static_cast<qsizetype>(document->text.size()));
    source.runs = std::move(document->runs);
    return source;
  }
  const std::optional<SourceFormat> format = DetectSourceFormat(file.bytes);
  if (!format) return failed(Failure::NotText);
  // Decoded a slice at a time straight into the text, never held twice.
  const std::string_view body = std::string_view(file.bytes).substr(format->bomLength);
  LoadedSource source;
  // One UTF-16 unit is reserved per byte of the body, so appending the slices does not reallocate
  // while the decoded text stays within that many units.
  source.text.reserve(static_cast<qsizetype>(body.size()));
  std::u16string slice;
  // A stop request ends the loop between slices and leaves the text decoded so far; ImportSource
  // checks the stop itself and drops such a result. SliceEnd picks each slice's end for the
  // encoding, given a limit of 1 << 18 = 262144.
  for (std::size_t begin = 0; begin < body.size() && !stop.stop_requested();) {
    const std::size_t end = SliceEnd(format->encoding, body, begin, std::size_t{1} << 18);
    slice.clear();
    DecodeSource(format->encoding, body.substr(begin, end - begin), slice);
    // QChar is a 16-bit UTF-16 unit like char16_t, so the slice's units are appended as they are.
    source.text.append(reinterpret_cast<const QChar*>(slice.data()), static_cast<qsizetype>(slice.size()));
    begin = end;
  }
  return source;
}

std::optional<ImportedSource> ImportSource(const QString& path, const std::stop_token& stop) {
  LoadedSource source = LoadSource(path, stop);
  // Checked again after the document is made, because making one for a long text takes time, and a
  // stop asked meanwhile means the result is no longer wanted.
  if (stop.stop_requested()) return std::nullopt;
  ImportedSource imported{source.failure, source.cause, nullptr};
  if (source.failure == Failure::None)
    imported.document = MakeSourceDocument(std::move(source.text), source.runs);
  if (stop.stop_requested()) return std::nullopt;
  return imported;
}
