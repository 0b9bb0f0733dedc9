#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "text_pieces.h"

// Makes the pieces of a text one after the other, each into a buffer it is
// given, so that the memory of a piece is used again for a later one.
class PieceMaker {
 public:
  virtual ~PieceMaker() = default;
  // Makes the next piece into `piece`, whose old content goes and whose
  // memory may be kept; false after the last piece.
  virtual bool makeInto(std::string& piece) = 0;
};

// The pieces of a maker, made as they are asked for, into one buffer.
class MadeOnDemand final : public TextPieces {
 public:
  void start(PieceMaker& maker) { maker_ = &maker; }
  std::string_view next() override { return maker_ && maker_->makeInto(piece_) ? piece_ : std::string_view(); }

 private:
  PieceMaker* maker_ = nullptr;
  std::string piece_;
};

// The pieces of a maker, made on a thread of their own a piece ahead of the
// reader: two buffers take turns, the reader reading one while the next piece
// is made into the other. The buffers are kept from one maker to the next.
class ReadAhead final : public TextPieces {
 public:
  ReadAhead() = default;
  ~ReadAhead() override { stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Starts making the pieces of `maker`, which outlives the making.
  void start(PieceMaker& maker);
  // Stops making pieces, waiting for the one being made.
  void stop();

  // The next piece, valid until the next call; empty after the last.
  std::string_view next() override;

 private:
  void makeAhead(PieceMaker& maker);

  std::string pieces_[2];
  int held_ = -1;                  // the buffer the reader reads
  bool busy_[2] = {false, false};  // held or waiting to be read
  std::deque<int> ready_;          // buffers made, in order; -1 after the last
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
};
