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

// One change of a document's text: at `position`, `removed` characters were
// replaced by `added` ones.
struct TextEdit {
  int position = 0;
  int removed = 0;
  int added = 0;
};

// Follows the characters of a document's text at a moment (the last compile)
// through the edits made since, as a rich editor keeps each character's
// format: it keeps the edits, not a cursor or a format for each character,
// and maps a stretch when asked, in time proportional to their number.
//
// A character stays one of its stretch until it is removed; text added since
// belongs to no stretch of that moment, also where it was added inside one:
//   stretch [10, 20), "ab" typed at 15   ->  pieces [10, 15) and [17, 22)
//   stretch [10, 20), [8, 12) replaced by "x"   ->  piece [9, 17)
//
// An undo or a redo that takes back edits made since brings their characters
// back as they were, in their stretches. To tell, the tracker is given where
// the document's undo history stood before and after each change: the
// number of steps that can be undone.
class EditTracker {
 public:
  // Forgets the edits: the text as it is now is the text of the moment.
  void reset() { edits_.clear(); }

  bool untouched() const { return edits_.empty(); }

  // A change that took the undo history from step `before` to step `after`
  // (the same step when the change joined the last one, as typing on does;
  // both 0 for a document without history). An undo or redo (`undoOrRedo`)
  // of the last edits kept takes them back: they are forgotten, as if never
  // made. Any other change is kept; one that continues the last (typing on,
  // deleting on) in the same step is kept as one with it.
  //   record({5, 0, 1}, 3, 4); record({5, 1, 0}, 4, 3, true)  ->  untouched()
  void record(TextEdit edit, int before = 0, int after = 0, bool undoOrRedo = false);

  // The pieces of a stretch of the text of the moment that are still there,
  // where they are now, in order; none when all of it is gone.
  std::vector<DocSpan> pieces(DocSpan span) const;

  // The stretch where it is now, when not one of its characters was removed
  // since and nothing was added inside it; std::nullopt otherwise.
  std::optional<DocSpan> followIntact(DocSpan span) const;

  // The position of that moment whose character is at `position` now; a
  // position in text added since maps to where that text was added.
  int origin(int position) const;

 private:
  struct Kept {
    TextEdit edit;
    int before, after;  // steps of the undo history
  };
  bool takeBack(const TextEdit& change, int before, int after);

  std::vector<Kept> edits_;
};
