#pragma once

#include <string_view>

#include "sinks.h"

// What each rule of the findings says, in one place: the printers and the
// window take their words from here.
struct RuleText {
  std::string_view id;        // stable, for machines: "unclosed-string"
  std::string_view severity;  // "warning" or "error", as compilers say it
  std::string_view message;   // one line, English, for diagnostics
  std::string_view chinese;   // the same for the window, UTF-8
  std::string_view help;      // what the rule looks for, a few sentences, English
  std::string_view note;      // how to mend it, for a diagnostic's note; may be empty
};

const RuleText& TextOf(Rule rule);

// Every rule, in the order of the enumeration.
inline constexpr Rule kRules[] = {Rule::IfLineAssignment, Rule::AssignmentInCondition, Rule::UnclosedString,
                                  Rule::UnclosedComment, Rule::IllegalCharacter};
