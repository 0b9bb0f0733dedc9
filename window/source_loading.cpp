#include "source_loading.h"

#include <QFile>

#include "files.h"
#include "source_text.h"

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
  const std::optional<std::u16string> text = DecodeSourceText(file.bytes);
  if (!text) return failed(LoadedSource::Failure::CannotLoad);
  LoadedSource source;
  source.text = QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size()));
  return source;
}
