/*
 * Keeps a scan's report lines in one growing string, with each line's end offset and span in
 * parallel vectors, so adding a line appends bytes instead of building a string per line.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sinks.h"

// A scan's lines and where they come from, kept in one buffer for a caller
// to look at.
class LineList final : public LineSink {
 public:
  void addLine(std::string_view line, SourceSpan from) override {
    buffer_.append(line);
    ends_.push_back(buffer_.size());
    spans_.push_back(from);
  }
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override {
    buffer_.append(token).append(label);
    ends_.push_back(buffer_.size());
    spans_.push_back(from);
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(buffer_).substr(begin, ends_[i] - begin);
  }
  SourceSpan span(std::size_t i) const { return spans_[i]; }
  std::vector<std::string> toVector() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) lines.emplace_back((*this)[i]);
    return lines;
  }
  void clear() {
    buffer_.clear();
    ends_.clear();
    spans_.clear();
  }

 private:
  std::string buffer_;
  std::vector<std::size_t> ends_;
  std::vector<SourceSpan> spans_;
};
