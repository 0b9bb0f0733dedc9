#include "results_list.h"

#include <QTextDocument>

#include "encoding.h"
#include "report.h"
#include "source_editor.h"
#include "source_text.h"

ResultsList::ResultsList(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ResultsList::addLines(std::string_view lines) {
  if (lines.empty()) return;
  if (lines.back() == '\n') lines.remove_suffix(1);  // the last line's end is the document's end
  std::u16string text;
  DecodeGb18030(lines, text);
  const QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  if (document()->isEmpty())
    setPlainText(shown);
  else
    appendPlainText(shown);
}

std::string ResultsList::reportBytes() const {
  AnalysedTextBuilder builder;
  builder.append(Utf16Of(document()->toRawText()));
  return builder.finish();
}

void ResultLines::addLine(std::string_view line) { AppendReportLine(line, "\n", text_); }
