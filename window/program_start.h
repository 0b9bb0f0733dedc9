#pragma once

#include <optional>
#include <string>
#include <string_view>

// How a window program starts: with huge pages for all its memory, and its
// large blocks handed back to the system as soon as they are freed.
//
// An import and a compile of a large source take hundreds of megabytes of
// fresh memory, most of it Qt's (the editor's text and the list's, copies of
// them), and the system hands memory over a 4 KB page at a time, on some
// machines at about ten microseconds a page: most of the work on 50 MB. Our
// own large buffers ask for 2 MB pages themselves (text/huge_pages.h); Qt's
// do not. The C library's allocator asks for them for every block it maps
// when its tunable glibc.malloc.hugetlb is 1, but it reads its tunables only
// when a program starts. So a window program starts itself once more, in
// place, with it set: only where the system gives huge pages to memory that
// asks for them (transparent huge pages in "madvise" mode; in "always" mode
// every program has them already), and never when the tunable is set
// already, to either value: GLIBC_TUNABLES=glibc.malloc.hugetlb=0 runs the
// program as started (under valgrind, say, which would not follow the
// restart).

// The value of GLIBC_TUNABLES that asks for huge pages, keeping the others
// of `current` (the variable's value, null when unset); none when `current`
// already says whether to use them.
//   null                    ->  "glibc.malloc.hugetlb=1"
//   "glibc.malloc.check=3"  ->  "glibc.malloc.check=3:glibc.malloc.hugetlb=1"
//   "glibc.malloc.hugetlb=0"  ->  none
std::optional<std::string> TunablesWithHugePages(const char* current);

// Whether the system's setting of transparent huge pages (the text of
// /sys/kernel/mm/transparent_hugepage/enabled, the chosen mode in brackets)
// gives them only to memory that asks.
//   "always [madvise] never"  ->  true
bool HugePagesWhenAsked(std::string_view setting);

// Starts the program again in place (same process, same arguments) with
// huge pages asked for, where that helps and was not asked already. Returns
// only when it does not: the program then goes on as started.
void RestartWithHugePages(char** argv);

// Has every block of a megabyte or more that the C library's allocator
// gives mapped on its own, and so handed back to the system as soon as it
// is freed. The allocator otherwise raises that size to the size of any such
// block freed (up to 32 MB) and keeps the freed memory of smaller blocks for
// itself: after a few large files, the pieces in which a compile takes the
// editor's text stayed in memory once taken, hundreds of megabytes. (Below
// a megabyte, as the default 128 KB would have it, a keystroke's new layout
// of a long block would be fresh memory each time.)
void ReturnLargeBlocksAtOnce();
