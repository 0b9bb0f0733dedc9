#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "edit_tracker.h"

namespace {

struct Edit {
  int position, removed, added;
};

EditTracker trackerOf(const std::vector<Edit>& edits) {
  EditTracker tracker;
  for (const Edit& edit : edits) tracker.record(edit.position, edit.removed, edit.added);
  return tracker;
}

// A stretch [10, 20) of the text of a compile, after edits.
TEST(EditTracker, StretchesFollowEditsAsCursorsDo) {
  const struct {
    const char* name;
    std::vector<Edit> edits;
    DocSpan follow;                  // the mark-up's stretch
    std::optional<DocSpan> intact;  // a result's token
  } cases[] = {
      {"no edit", {}, {10, 20}, DocSpan{10, 20}},
      {"typed before", {{2, 0, 3}}, {13, 23}, DocSpan{13, 23}},
      {"typed after", {{25, 0, 3}}, {10, 20}, DocSpan{10, 20}},
      {"deleted before", {{0, 4, 0}}, {6, 16}, DocSpan{6, 16}},
      {"typed where it begins", {{10, 0, 2}}, {12, 22}, DocSpan{12, 22}},
      {"typed where it ends", {{20, 0, 2}}, {10, 20}, DocSpan{10, 20}},
      {"typed inside", {{15, 0, 2}}, {10, 22}, std::nullopt},
      {"deleted inside", {{12, 3, 0}}, {10, 17}, std::nullopt},
      {"its start deleted", {{8, 4, 0}}, {8, 16}, std::nullopt},
      {"its end replaced", {{18, 4, 1}}, {10, 18}, std::nullopt},
      {"all of it deleted", {{5, 20, 0}}, {5, 5}, std::nullopt},
      {"typed, then undone", {{15, 0, 2}, {15, 2, 0}}, {10, 20}, std::nullopt},
      {"typing and backspace before, kept as one",
       {{3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {5, 1, 0}},
       {12, 22},
       DocSpan{12, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditTracker tracker = trackerOf(c.edits);
    EXPECT_EQ(tracker.follow({10, 20}), c.follow);
    EXPECT_EQ(tracker.followIntact({10, 20}), c.intact);
  }
}

TEST(EditTracker, OriginLeadsBackThroughTheEdits) {
  // "abcdef": "XY" typed at 2, then "e" (now at 6) deleted.
  const EditTracker tracker = trackerOf({{2, 0, 2}, {6, 1, 0}});
  const int want[] = {0, 1, 2, 2, 2, 3, 5};  // now "abXYcdf": each character's place before
  for (int now = 0; now < 7; ++now) {
    SCOPED_TRACE(now);
    EXPECT_EQ(tracker.origin(now), want[now]);
  }
}

}  // namespace
