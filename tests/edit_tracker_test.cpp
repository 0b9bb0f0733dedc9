/*
 * Checks EditTracker, which is fed each edit as a TextEdit of start, removed length and inserted
 * length, with the undo-history positions it moved between and whether it was an undo or redo.
 * From these it maps a stretch of the text as compiled to the present: pieces gives what is left
 * of its characters, followIntact the moved stretch only when its characters all remain together,
 * and origin a present position's place before the edits. An undo can make the tracker forget the
 * edits it takes back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "edit_tracker.h"

// Lets gtest print a DocSpan in a failure as a half-open range such as [10, 20).
void PrintTo(const DocSpan& span, std::ostream* out) { *out << "[" << span.start << ", " << span.end << ")"; }

namespace {

// An edit and where it took the undo history.
struct Change {
  TextEdit edit;
  // Undo-history positions before and after the edit; typing that joins the open step leaves both
  // equal, as 4 and 4.
  int before = 0, after = 0;
  bool undoOrRedo = false;
};

// Records the changes in order, so each case is one history running from the compile.
EditTracker trackerOf(const std::vector<Change>& changes) {
  EditTracker tracker;
  for (const Change& change : changes) tracker.record(change.edit, change.before, change.after, change.undoOrRedo);
  return tracker;
}

constexpr bool kUndo = true;  // an undo or a redo

// A stretch [10, 20) of the text of a compile, after edits.
TEST(EditTracker, StretchesKeepTheirCharacters) {
  // Typing at either boundary falls outside, so 2 typed at 10 moves it to [12, 22); deleting 3 at
  // 15 after typing 2 there takes the typed pair and the original at 17, leaving [10, 15) and [15,
  // 19) merged as [10, 19).
  const struct {
    const char* name;
    std::vector<Change> changes;
    std::vector<DocSpan> pieces;    // a mark's characters that are left
    std::optional<DocSpan> intact;  // a result's token
  } cases[] = {
      {"no edit", {}, {{10, 20}}, DocSpan{10, 20}},
      {"typed before", {{{2, 0, 3}}}, {{13, 23}}, DocSpan{13, 23}},
      {"typed after", {{{25, 0, 3}}}, {{10, 20}}, DocSpan{10, 20}},
      {"deleted before", {{{0, 4, 0}}}, {{6, 16}}, DocSpan{6, 16}},
      {"typed where it begins", {{{10, 0, 2}}}, {{12, 22}}, DocSpan{12, 22}},
      {"typed where it ends", {{{20, 0, 2}}}, {{10, 20}}, DocSpan{10, 20}},
      {"typed inside", {{{15, 0, 2}}}, {{10, 15}, {17, 22}}, std::nullopt},
      {"deleted inside", {{{12, 3, 0}}}, {{10, 17}}, std::nullopt},
      {"its start deleted", {{{8, 4, 0}}}, {{8, 16}}, std::nullopt},
      {"its start replaced", {{{8, 4, 1}}}, {{9, 17}}, std::nullopt},
      {"its end replaced", {{{18, 4, 1}}}, {{10, 18}}, std::nullopt},
      {"all of it deleted", {{{5, 20, 0}}}, {}, std::nullopt},
      {"all of it replaced by as many", {{{10, 10, 10}}}, {}, std::nullopt},
      {"typed inside twice", {{{12, 0, 1}}, {{16, 0, 1}}}, {{10, 12}, {13, 16}, {17, 22}}, std::nullopt},
      {"typed inside, then deleted by hand", {{{15, 0, 2}, 3, 4}, {{15, 2, 0}, 4, 5}}, {{10, 20}}, DocSpan{10, 20}},
      {"typed inside, then undone", {{{15, 0, 2}, 3, 4}, {{15, 2, 0}, 4, 3, kUndo}}, {{10, 20}}, DocSpan{10, 20}},
      {"deleted inside, then undone", {{{12, 3, 0}, 3, 4}, {{12, 0, 3}, 4, 3, kUndo}}, {{10, 20}}, DocSpan{10, 20}},
      {"a line deleted over it, then undone", {{{5, 30, 0}, 3, 4}, {{5, 0, 30}, 4, 3, kUndo}}, {{10, 20}},
       DocSpan{10, 20}},
      {"deleted, undone, redone",
       {{{12, 3, 0}, 3, 4}, {{12, 0, 3}, 4, 3, kUndo}, {{12, 3, 0}, 3, 4, kUndo}},
       {{10, 17}},
       std::nullopt},
      {"typing on, undone in one step",
       {{{15, 0, 1}, 3, 4}, {{16, 0, 1}, 4, 4}, {{17, 0, 1}, 4, 4}, {{15, 3, 0}, 4, 3, kUndo}},
       {{10, 20}},
       DocSpan{10, 20}},
      {"two steps undone in one", {{{2, 0, 1}, 3, 4}, {{16, 1, 0}, 4, 5}, {{2, 1, 1}, 5, 3, kUndo}}, {{10, 20}},
       DocSpan{10, 20}},
      {"an undo of a step made before the compile", {{{15, 0, 2}, 5, 4, kUndo}}, {{10, 15}, {17, 22}}, std::nullopt},
      {"that undo redone", {{{15, 0, 2}, 5, 4, kUndo}, {{15, 2, 0}, 4, 5, kUndo}}, {{10, 20}}, DocSpan{10, 20}},
      {"an undo that does not take back the last edit",
       {{{15, 0, 2}, 3, 4}, {{15, 3, 0}, 4, 3, kUndo}},
       {{10, 19}},
       std::nullopt},
      {"the whole text replaced, the history cleared", {{{2, 0, 1}, 3, 4}, {{0, 40, 40}, 4, 0}}, {}, std::nullopt},
  };
  // Typing 2 at 15 then deleting them by hand leaves the stretch intact, while delete, undo and
  // redo loses three of its characters for good, leaving [10, 17).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditTracker tracker = trackerOf(c.changes);
    EXPECT_EQ(tracker.pieces({10, 20}), c.pieces);
    EXPECT_EQ(tracker.followIntact({10, 20}), c.intact);
  }
}

// Two characters typed at 5 and 6 in one step, 3 to 4, then an undo back to 3 removing both:
// nothing counts as edited.
TEST(EditTracker, UndoneEditsAreForgotten) {
  EditTracker tracker;
  tracker.record({5, 0, 1}, 3, 4);
  tracker.record({6, 0, 1}, 4, 4);
  EXPECT_FALSE(tracker.untouched());
  tracker.record({5, 2, 0}, 4, 3, kUndo);
  EXPECT_TRUE(tracker.untouched());
}

TEST(EditTracker, OriginLeadsBackThroughTheEdits) {
  // "abcdef": "XY" typed at 2, then "e" (now at 6) deleted.
  const EditTracker tracker = trackerOf({{{2, 0, 2}, 0, 1}, {{6, 1, 0}, 1, 2}});
  const int want[] = {0, 1, 2, 2, 2, 3, 5};  // now "abXYcdf": each character's place before
  // Typed characters map to where they were typed, 2, and the 'f' now at 6 maps back to 5.
  for (int now = 0; now < 7; ++now) {
    SCOPED_TRACE(now);
    EXPECT_EQ(tracker.origin(now), want[now]);
  }
}

}  // namespace
