#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sinks.h"

// Where a byte of the analysed text stands in the source as the user sees
// it: the 1-based line, and the 1-based column counted in characters (a
// Chinese character is one column, and so are a tab and a character that
// could not be decoded). A byte inside a character has that character's
// column.
struct SourcePlace {
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const SourcePlace&, const SourcePlace&) = default;
};

// Finds the places of offsets of an analysed text that comes in pieces, as
// a scan takes it (each piece but the last ends with CR LF). Offsets
// are asked in the order the scans report them, never before the last one
// asked, and always in the newest piece: each byte is counted once. An
// offset held while it was in the newest piece may be asked later; one that
// was neither (a caller's slip) gets the place counted last, and no line.
//   piece "ab\r\n中x"  ->  placeOf(5) == {2, 2}   (中 takes two bytes)
class PlaceFinder {
 public:
  // The text goes on with this piece. The rest of the piece before is
  // counted first, unless endPiece() did so while it was still there.
  void addPiece(std::string_view piece);
  // Counts the rest of the newest piece, which may then go: from here on,
  // only the places held in it are known (a scan's reports at its end).
  void endPiece();

  SourcePlace placeOf(std::size_t offset);

  // The line of the newest piece that holds offset, without its CR LF.
  std::string_view lineOf(std::size_t offset);
  // The same, and where offset stands in it.
  struct LineAt {
    std::string_view line;
    std::size_t offsetInLine;
  };
  LineAt lineAt(std::size_t offset);
  // The bytes of a span in the newest piece, up to the end of its line when
  // it was held.
  std::string_view textOf(SourceSpan span) const;

  // Keeps the place and the line of an offset in the newest piece, not before
  // the last one asked, for when it is asked after the piece has gone. The
  // last 64 held are kept.
  void hold(std::size_t offset);

 private:
  void countTo(std::size_t localOffset);
  struct Held {
    std::size_t offset;
    SourcePlace place;
    std::size_t lineStart;  // the offset of the line's first byte
    std::string line;
  };
  const Held* heldAt(std::size_t offset) const;
  static constexpr std::size_t kMostHeld = 64;
  std::vector<Held> held_;

  std::string_view piece_;
  std::size_t base_ = 0;  // the offset of piece_ in the whole text
  static constexpr std::size_t kUnknown = std::string_view::npos;
  std::size_t pos_ = 0;   // counted up to here, in piece_
  std::size_t lineStart_ = 0;  // where pos_'s line begins, in piece_
  std::size_t lineFeed_ = kUnknown;  // the end of pos_'s line, once looked for
  SourcePlace place_{1, 1};  // of pos_
};
