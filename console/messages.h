#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "failure.h"

// The console tools speak the user's language: every message goes through
// the catalogs of the package's text domain, in Chinese under a zh_CN locale
// and in English otherwise (the catalog is built from po/zh_CN.po).

// Takes the locale from the environment and finds the catalogs: those of the
// installed package, or of the build, beside the program in ../share/locale.
void StartMessages();

// A message in the user's language: the catalog's translation of `english`,
// or `english` itself. Marked for xgettext as Tr.
const char* Tr(const char* english);

// A translated pattern with %1, %2 ... replaced by the arguments, in any
// order the translation puts them:
//   Say(Tr("cannot open %1: %2"), {"'a.pas'", "No such file or directory"})
std::string Say(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// What standard error says of a failure with a file; `quoted` names it
// ("'a.pas'", or "standard input" as Tr gives it).
std::string MessageOf(Failure failure, std::string_view quoted, std::string_view cause);

// A file's name as messages quote it: 'a.pas'.
std::string Quoted(std::string_view name);
