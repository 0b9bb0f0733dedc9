#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Output gathered on the stack and appended to a string a few kilobytes at a
// time: each character costs a store rather than a call, and no part of the
// string is filled with zeros only to be written again. What is written
// reaches the string at flush(), which the user calls before the string is
// read and at the end.
template <typename Char>
class PendingOutput {
 public:
  static constexpr std::size_t kLargestRoom = 1024;

  explicit PendingOutput(std::basic_string<Char>& out) : out_(out) {}
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Room for `count` (at most kLargestRoom) characters at the end; they count
  // once advance() is told how many were written.
  Char* room(std::size_t count) {
    if (used_ + count > kCapacity) flush();
    return buffer_ + used_;
  }
  void advance(std::size_t count) { used_ += count; }
  void put(Char c) {
    *room(1) = c;
    ++used_;
  }
  void put(const Char* text, std::size_t count) {
    if (count > kLargestRoom) {
      flush();
      out_.append(text, count);
      return;
    }
    std::char_traits<Char>::copy(room(count), text, count);
    used_ += count;
  }
  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }
  // The size of the string once flushed.
  std::size_t size() const { return out_.size() + used_; }

 private:
  static constexpr std::size_t kCapacity = 4096;
  std::basic_string<Char>& out_;
  Char buffer_[kCapacity];
  std::size_t used_ = 0;
};

using PendingBytes = PendingOutput<char>;
using PendingUnits = PendingOutput<char16_t>;

// Copies the ASCII units of text from i on to out, four at a time, up to the
// first unit that is not ASCII, or also '\n' when stopAtLineFeed; returns
// where they end.
//   (u"ab\ncd中", 0, stop at '\n') -> "ab", returns 2     (u"ab\ncd中", 0) -> "ab\ncd", returns 5
std::size_t NarrowAscii(std::u16string_view text, std::size_t i, PendingBytes& out, bool stopAtLineFeed);
