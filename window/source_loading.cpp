#include "source_loading.h"

#include <QFile>

#include "files.h"
#include "rtf_reader.h"
#include "decoding.h"

namespace {

LoadedSource failed(LoadedSource::Failure failure, const QString& cause = {}) {
  LoadedSource source;
  source.failure = failure;
  source.cause = cause;
  return source;
}

}  // namespace

LoadedSource LoadSource(const QString& path) {
  const SourceFile file = ReadSourceFile(QFile::encodeName(path).toStdString(), kMaxEditorSourceBytes);
  if (file.failure == SourceFile::Failure::CannotOpen)
    return failed(LoadedSource::Failure::CannotOpen, QString::fromStdString(file.cause));
  if (file.failure != SourceFile::Failure::None) return failed(LoadedSource::Failure::CannotLoad);
  if (LooksLikeRtf(file.bytes)) {
    std::optional<RtfDocument> document = ReadRtf(file.bytes);
    if (!document) return failed(LoadedSource::Failure::CannotLoad);
    LoadedSource source;
    source.text = QString::fromUtf16(document->text.data(), static_cast<qsizetype>(document->text.size()));
    source.runs = std::move(document->runs);
    return source;
  }
  const std::optional<std::u16string> text = DecodeSourceText(file.bytes);
  if (!text) return failed(LoadedSource::Failure::CannotLoad);
  LoadedSource source;
  source.text = QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size()));
  return source;
}
