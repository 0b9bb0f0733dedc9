#include "edit_tracker.h"

void EditTracker::record(int position, int removed, int added) {
  if (removed == 0 && added == 0) return;
  if (!edits_.empty()) {
    Edit& last = edits_.back();
    // Typing on at the end of what was just typed.
    if (removed == 0 && last.removed == 0 && position == last.position + last.added) {
      last.added += added;
      return;
    }
    // Deleting on backwards (backspace) or forwards (delete) from what was
    // just deleted.
    if (added == 0 && last.added == 0 && (position + removed == last.position || position == last.position)) {
      last.position = position;
      last.removed += removed;
      return;
    }
  }
  edits_.push_back({position, removed, added});
}

DocSpan EditTracker::follow(DocSpan span) const {
  for (const Edit& edit : edits_) {
    const int editEnd = edit.position + edit.removed;
    const int shift = edit.added - edit.removed;
    if (span.start >= editEnd)
      span.start += shift;
    else if (span.start >= edit.position)
      span.start = edit.position + edit.added;  // its first characters are gone: it begins after the edit
    if (span.end > editEnd)
      span.end += shift;
    else if (span.end > edit.position)
      span.end = edit.position;  // its last characters are gone: it ends before the edit
    if (span.empty()) return {span.start, span.start};
  }
  return span;
}

std::optional<DocSpan> EditTracker::followIntact(DocSpan span) const {
  for (const Edit& edit : edits_) {
    const int editEnd = edit.position + edit.removed;
    if (span.end <= edit.position) continue;
    if (span.start >= editEnd) {
      span.start += edit.added - edit.removed;
      span.end += edit.added - edit.removed;
      continue;
    }
    if (edit.removed == 0 && (edit.position == span.start)) {  // typed just before it
      span.start += edit.added;
      span.end += edit.added;
      continue;
    }
    return std::nullopt;
  }
  return span;
}

int EditTracker::origin(int position) const {
  for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) {
    if (position < edit->position) continue;
    if (position < edit->position + edit->added)
      position = edit->position;
    else
      position -= edit->added - edit->removed;
  }
  return position;
}
