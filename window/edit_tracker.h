#pragma once

#include <optional>
#include <vector>

// A stretch of the editor's document: [start, end) in positions (UTF-16
// units, a line break one).
struct DocSpan {
  int start = 0;
  int end = 0;
  bool empty() const { return end <= start; }
  friend bool operator==(const DocSpan&, const DocSpan&) = default;
};

// Follows positions of a document through the edits made since a moment
// (the last compile), as text cursors follow them, without a cursor for each:
// it keeps the edits, and maps a position when asked, in time proportional to
// their number. Edits that continue one another (typing, deleting with
// backspace) are kept as one.
class EditTracker {
 public:
  // Forgets the edits: positions from now on are taken as they are.
  void reset() { edits_.clear(); }

  // At `position`, `removed` characters were replaced by `added` ones.
  void record(int position, int removed, int added);

  bool untouched() const { return edits_.empty(); }

  // Where a stretch of the text of that moment stands now, growing with text
  // typed inside it and shrinking with text deleted from it; empty when all of
  // it is gone. Text typed where it begins or ends stays outside it.
  DocSpan follow(DocSpan span) const;

  // The same stretch when not one of its characters was touched since, and
  // no text was typed inside it; std::nullopt otherwise.
  std::optional<DocSpan> followIntact(DocSpan span) const;

  // The position of that moment whose character is at `position` now; a
  // position in text typed since maps to where that text was typed.
  int origin(int position) const;

 private:
  struct Edit {
    int position, removed, added;
  };
  std::vector<Edit> edits_;
};
