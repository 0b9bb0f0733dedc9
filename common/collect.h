#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sinks.h"

// In-memory sinks: what a scan reported, kept for a caller to look at.

// The lines of a scan, held in one buffer.
class LineList final : public LineSink {
 public:
  void addLine(std::string_view line) override {
    buffer_.append(line);
    ends_.push_back(buffer_.size());
  }
  void addLabelledLine(std::string_view token, std::string_view label) override {
    buffer_.append(token).append(label);
    ends_.push_back(buffer_.size());
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(buffer_).substr(begin, ends_[i] - begin);
  }
  std::vector<std::string> toVector() const;
  void clear() {
    buffer_.clear();
    ends_.clear();
  }

 private:
  std::string buffer_;
  std::vector<std::size_t> ends_;
};

// One mark as the scan gave it.
struct Mark {
  enum class Kind : std::uint8_t { Color, Bold };
  Kind kind;
  MarkColor color;  // for Kind::Color
  std::size_t start;
  std::size_t length;
  friend bool operator==(const Mark&, const Mark&) = default;
};

// The marks of a scan, in the order it gave them.
class MarkList final : public MarkSink {
 public:
  void colorRange(std::size_t start, std::size_t length, MarkColor color) override {
    marks.push_back({Mark::Kind::Color, color, start, length});
  }
  void boldRange(std::size_t start, std::size_t length) override {
    marks.push_back({Mark::Kind::Bold, MarkColor::Navy, start, length});
  }
  std::vector<Mark> marks;
};

// The final mark-up of a text: each byte's colour (if any) and boldness, a
// later mark replacing an earlier one.
class Markup final : public MarkSink {
 public:
  explicit Markup(std::size_t textLength) : state_(textLength, 0) {}

  void colorRange(std::size_t start, std::size_t length, MarkColor color) override;
  void boldRange(std::size_t start, std::size_t length) override;

  struct Run {
    std::size_t start;
    std::size_t length;
    MarkColor color;  // for colour runs only
    friend bool operator==(const Run&, const Run&) = default;
  };
  // Calls visit(run) for each maximal run of equal colour, or of bold, in
  // text order.
  template <typename Visit>
  void forEachColorRun(Visit visit) const {
    forEachRun(kColorBits, visit);
  }
  template <typename Visit>
  void forEachBoldRun(Visit visit) const {
    forEachRun(kBold, visit);
  }
  std::vector<Run> colorRuns() const;
  std::vector<Run> boldRuns() const;

 private:
  // Bits of a byte's state.
  static constexpr std::uint8_t kNavy = 1;
  static constexpr std::uint8_t kGreen = 2;
  static constexpr std::uint8_t kColorBits = kNavy | kGreen;
  static constexpr std::uint8_t kBold = 4;

  template <typename Visit>
  void forEachRun(std::uint8_t mask, Visit visit) const {
    std::size_t i = 0;
    while (i < state_.size()) {
      const std::uint8_t bits = state_[i] & mask;
      std::size_t j = i + 1;
      while (j < state_.size() && (state_[j] & mask) == bits) ++j;
      if (bits != 0) visit(Run{i, j - i, bits == kGreen ? MarkColor::Green : MarkColor::Navy});
      i = j;
    }
  }

  std::vector<std::uint8_t> state_;
};
