#include "edit_tracker.h"

void EditTracker::record(TextEdit edit, int before, int after, bool undoOrRedo) {
  if (edit.removed == 0 && edit.added == 0) return;
  if (undoOrRedo && takeBack(edit, before, after)) return;
  if (!edits_.empty() && before == after && edits_.back().after == before) {
    TextEdit& last = edits_.back().edit;
    // Typing on at the end of what was just typed.
    if (edit.removed == 0 && last.removed == 0 && edit.position == last.position + last.added) {
      last.added += edit.added;
      return;
    }
    // Deleting on backwards (backspace) or forwards (delete) from what was
    // just deleted.
    if (edit.added == 0 && last.added == 0 &&
        (edit.position + edit.removed == last.position || edit.position == last.position)) {
      last.position = edit.position;
      last.removed += edit.removed;
      return;
    }
  }
  edits_.push_back({edit, before, after});
}

bool EditTracker::takeBack(const TextEdit& change, int before, int after) {
  // The last edits kept, back to where the history now stands; together they
  // changed the text's length by as much as the change takes away.
  if (before == after) return false;
  std::size_t kept = edits_.size();
  int step = before;
  int grown = 0;
  while (kept > 0 && step != after && edits_[kept - 1].after == step) {
    --kept;
    step = edits_[kept].before;
    grown += edits_[kept].edit.added - edits_[kept].edit.removed;
  }
  if (kept == edits_.size() || step != after || grown != change.removed - change.added) return false;
  edits_.resize(kept);
  return true;
}

std::vector<DocSpan> EditTracker::pieces(DocSpan span) const {
  std::vector<DocSpan> now;
  if (span.empty()) return now;
  now.push_back(span);
  std::vector<DocSpan> next;
  for (const Kept& kept : edits_) {
    const TextEdit& edit = kept.edit;
    const int editEnd = edit.position + edit.removed;
    const int shift = edit.added - edit.removed;
    next.clear();
    // Pieces that come to touch are one: the characters between are gone.
    const auto keep = [&next](DocSpan piece) {
      if (!next.empty() && next.back().end == piece.start)
        next.back().end = piece.end;
      else
        next.push_back(piece);
    };
    for (const DocSpan& piece : now) {
      if (piece.end <= edit.position) {
        keep(piece);  // before the edit, or up to where text was added
      } else if (piece.start >= editEnd) {
        keep({piece.start + shift, piece.end + shift});  // after it, or from where text was added
      } else {
        // The edit lies over it: what it leaves on either side stays.
        if (piece.start < edit.position) keep({piece.start, edit.position});
        if (piece.end > editEnd) keep({editEnd + shift, piece.end + shift});
      }
    }
    now.swap(next);
    if (now.empty()) break;
  }
  return now;
}

std::optional<DocSpan> EditTracker::followIntact(DocSpan span) const {
  const std::vector<DocSpan> now = pieces(span);
  if (now.size() != 1 || now[0].end - now[0].start != span.end - span.start) return std::nullopt;
  return now[0];
}

int EditTracker::origin(int position) const {
  for (auto kept = edits_.rbegin(); kept != edits_.rend(); ++kept) {
    const TextEdit& edit = kept->edit;
    if (position < edit.position) continue;
    if (position < edit.position + edit.added)
      position = edit.position;
    else
      position -= edit.added - edit.removed;
  }
  return position;
}
