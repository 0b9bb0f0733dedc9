#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "failure.h"
#include "rtf_reader.h"

class QTextDocument;

// A source file read and decoded for the editor, or why it could not be.
// Nothing is shown until the whole file is in hand, so a failure leaves the
// editor as it was.
struct LoadedSource {
  // CannotOpen (missing, not allowed, not a regular file, too large: see
  // cause), CannotRead, or NotText: read, but not text the editor can take.
  Failure failure = Failure::None;
  QString cause;  // for CannotOpen, in plain words
  QString text;   // the text, every line break as '\n'
  // For a rich-text file: the formatted stretches of text, in order.
  std::vector<RtfRun> runs;
};

// Files above this size are refused before they are read: the editor would
// hold them, but not in a time anyone would wait for.
inline constexpr std::uint64_t kMaxEditorSourceBytes = std::uint64_t{64} << 20;

// Reads a file whole: a file that begins with "{\rtf" as rich text, with its
// character formatting; any other as plain text, decoded as the console
// tools decode it. Gives up between slices of the decoding when asked to
// stop (the source is then empty).
LoadedSource LoadSource(const QString& path, const std::stop_token& stop = {});

// The work of the import command, done away from the window: the file read,
// decoded and made into a document for the editor (on the calling thread,
// which the caller moves to the window's), or why it could not be.
// std::nullopt when asked to stop.
struct ImportedSource {
  Failure failure = Failure::None;
  QString cause;
  std::unique_ptr<QTextDocument> document;
};
std::optional<ImportedSource> ImportSource(const QString& path, const std::stop_token& stop);
