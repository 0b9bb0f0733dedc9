#pragma once

#include <string_view>

// The Pascal scan's report labels, in GB18030. A token line is the token
// followed by its label: "x" + "   标识符".
namespace pascal_label {

inline constexpr std::string_view kConstant = "   \xB3\xA3\xCA\xFD";                          // "   常数"
inline constexpr std::string_view kKeyword = "   \xB9\xD8\xBC\xFC\xD7\xD6";                   // "   关键字"
inline constexpr std::string_view kIdentifier = "   \xB1\xEA\xCA\xB6\xB7\xFB";                // "   标识符"
inline constexpr std::string_view kString = "   \xB3\xA3\xC1\xBF\xD7\xD6\xB7\xFB\xB4\xAE";  // "   常量字符串"
inline constexpr std::string_view kBadString =  // "   错误引用的常量字符串"
    "   \xB4\xED\xCE\xF3\xD2\xFD\xD3\xC3\xB5\xC4\xB3\xA3\xC1\xBF\xD7\xD6\xB7\xFB\xB4\xAE";
inline constexpr std::string_view kSeparator = "   \xB7\xD6\xB8\xF4\xB7\xFB";                 // "   分隔符"
inline constexpr std::string_view kOperator = "   \xD4\xCB\xCB\xE3\xB7\xFB";                  // "   运算符"
inline constexpr std::string_view kComparison = "   \xB1\xC8\xBD\xCF\xD4\xCB\xCB\xE3\xB7\xFB";  // "   比较运算符"
inline constexpr std::string_view kAssignment = "   \xB8\xB3\xD6\xB5\xD4\xCB\xCB\xE3\xB7\xFB";  // "   赋值运算符"

// Whole lines, with no spaces before their label.
inline constexpr std::string_view kColonLine =  // ":定义变量的符号"
    ":\xB6\xA8\xD2\xE5\xB1\xE4\xC1\xBF\xB5\xC4\xB7\xFB\xBA\xC5";
inline constexpr std::string_view kBraceLine = "}\xCC\xD8\xCA\xE2\xD7\xD6\xB7\xFB";  // "}特殊字符"

}  // namespace pascal_label
