#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text between Qt's strings and the plain strings of the scanning core.

// A QString seen as UTF-16 text, without a copy.
inline std::u16string_view Utf16Of(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

inline QString QStringOf(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// From UTF-8, as the profiles hold their texts.
inline QString QStringOfUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
