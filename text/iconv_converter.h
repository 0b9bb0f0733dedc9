#pragma once

#include <iconv.h>

#include <cstddef>
#include <string_view>

// One conversion of the C library's iconv, opened once and reused, that
// converts everything it is given: where the input is invalid or cut short, a
// replacement is written and the input goes on a little further.
class IconvConverter {
 public:
  IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvConverter() {
    if (isOpen()) iconv_close(cd_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // False when the C library does not know one of the two encodings.
  bool isOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in into [target, target + targetLeft), moving target on.
  // At each place where the input cannot be converted, `replacement` is
  // written and `step` bytes of input are passed over. The caller leaves room
  // for the largest output the input can give.
  void convertAll(std::string_view in, std::size_t step, std::string_view replacement, char*& target,
                  std::size_t& targetLeft);

  // Writes what a conversion that composes characters still holds back, and
  // starts afresh.
  void finish(char*& target, std::size_t& targetLeft);

 private:
  iconv_t cd_;
};
