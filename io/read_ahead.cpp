/*
 * Runs a piece maker on a thread of its own, one piece ahead of the reader. busy_ marks each of
 * two buffers held or waiting, ready_ queues made slots in order with -1 for the end, and one
 * mutex and condition variable guard them all; next() releases the held slot before waiting.
 */
#include "read_ahead.h"

void ReadAhead::start(PieceMaker& maker) {
  stop();
  thread_ = std::thread(&ReadAhead::makeAhead, this, std::ref(maker));
}

void ReadAhead::makeAhead(PieceMaker& maker) {
  // Slots alternate 0, 1, 0, …; the thread waits until the reader has let go of the slot it will
  // refill.
  for (int slot = 0;; slot ^= 1) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !busy_[slot] || stopping_; });
      if (stopping_) return;
      busy_[slot] = true;
    }
    const bool more = maker.makeInto(pieces_[slot]);
    const std::lock_guard lock(mutex_);
    if (!more) busy_[slot] = false;
    ready_.push_back(more ? slot : -1);
    changed_.notify_all();
    if (!more) return;
  }
}

void ReadAhead::stop() {
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  stopping_ = false;
  ready_.clear();
  busy_[0] = busy_[1] = false;
  held_ = -1;
}

std::string_view ReadAhead::next() {
  if (!thread_.joinable()) return {};
  std::unique_lock lock(mutex_);
  if (held_ >= 0) {
    busy_[held_] = false;
    held_ = -1;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return !ready_.empty(); });
  const int slot = ready_.front();
  if (slot < 0) return {};  // the end stays, for later calls
  ready_.pop_front();
  held_ = slot;
  return pieces_[slot];
}
