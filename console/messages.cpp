/*
 * Sets up gettext for the console tools and builds their messages. StartMessages must run before
 * Tr, since it chooses the locale and the folder of the catalogs. Tr looks a message up in the
 * package's text domain, Say fills its numbered places, and Quoted and MessageOf use both for file
 * names and file failures.
 */
#include "messages.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <climits>
#include <string>

namespace {

constexpr const char* kDomain = "paslex-ceqcheck";

// The folder of the running program, from /proc; empty when unknown.
std::string programFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL, so the length it returns is kept and one byte of room is
  // held back; on failure the folder is empty and bindtextdomain is skipped.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/'));
}

}  // namespace

void StartMessages() {
  std::setlocale(LC_ALL, "");
  // Numbers and the like stay as C writes them: the outputs are for machines too.
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = programFolder();
  if (!folder.empty()) ::bindtextdomain(kDomain, (folder + "/../share/locale").c_str());
  ::textdomain(kDomain);
}

const char* Tr(const char* english) { return ::dgettext(kDomain, english); }

std::string Say(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  std::string said;
  said.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // `which` is the argument index named by the next character: '1' gives 0, '2' gives 1. A '%'
    // at the end, or one followed by a character naming no given argument, gives an index out of
    // range, and the '%' is copied as it stands. With two arguments, "%2" appends the second and
    // skips the digit.
    const std::size_t which = i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - '1') : arguments.size();
    if (pattern[i] == '%' && which < arguments.size()) {
      said.append(arguments.begin()[which]);
      ++i;
    } else {
      said.push_back(pattern[i]);
    }
  }
  return said;
}

std::string Quoted(std::string_view name) { return Say(Tr("'%1'"), {name}); }

std::string MessageOf(Failure failure, std::string_view quoted, std::string_view cause) {
  switch (failure) {
    case Failure::None: break;
    case Failure::CannotOpen: return Say(Tr("cannot open %1: %2"), {quoted, cause});
    case Failure::CannotRead: return Say(Tr("cannot read %1: %2"), {quoted, cause});
    case Failure::NotText: return Say(Tr("%1 is not a text file: it holds NUL bytes"), {quoted});
    case Failure::CannotCreate: return Say(Tr("cannot create %1: %2"), {quoted, cause});
    case Failure::CannotWrite: return Say(Tr("cannot write %1: %2"), {quoted, cause});
  }
  return {};
}
