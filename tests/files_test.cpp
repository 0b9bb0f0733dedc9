/*
 * Checks file reading and writing on a POSIX system. ReadSourceFile reads a regular file whole up
 * to a size limit, and otherwise returns CannotOpen with the system's message as cause and no
 * bytes. SafeFile writes into a temporary beside the target whose name starts with a dot and the
 * target's name, and commit puts it in the target's place, keeping the mode and following a
 * symbolic link; without commit nothing is left. Past a few megabytes SafeFile and
 * DescriptorOutput write on a thread of their own, and a failure there reaches error, commit and
 * flush.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// 1,048,576 bytes; the too-large case writes one byte more.
constexpr std::uint64_t kLimit = 1 << 20;

// 12 + 100,000 bytes, under the limit; the CR LF must come back unchanged, so reading converts no
// line breaks.
TEST(ReadSourceFile, ReadsARegularFileWhole) {
  TempDir dir;
  const std::string content = "program p;\r\n" + std::string(100000, 'x');
  WriteFileBytes(dir.file("p.pas"), content);
  const SourceFile file = ReadSourceFile(dir.file("p.pas"), kLimit);
  EXPECT_EQ(file.failure, Failure::None);
  EXPECT_EQ(file.bytes, content);
}

TEST(ReadSourceFile, RefusesWhatIsNoTextFile) {
  TempDir dir;
  fs::create_directory(dir.file("folder"));
  // Opening a FIFO for reading with no writer blocks, so this case ends only if the FIFO is
  // refused before any such wait.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  WriteFileBytes(dir.file("big"), std::string(kLimit + 1, 'x'));
  const struct {
    const char* name;
    std::string path;
    std::string cause;
  } cases[] = {
      {"missing", dir.file("missing.pas"), "No such file or directory"},
      {"directory", dir.file("folder"), "Is a directory"},
      {"FIFO without a writer", dir.file("fifo"), "Not a regular file"},
      {"device", "/dev/zero", "Not a regular file"},
      {"too large", dir.file("big"), "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceFile file = ReadSourceFile(c.path, kLimit);
    EXPECT_EQ(file.failure, Failure::CannotOpen);
    EXPECT_EQ(file.cause, c.cause);
    EXPECT_TRUE(file.bytes.empty());
  }
}

TEST(SafeFile, CreatesAndReplaces) {
  TempDir dir;
  const std::string target = dir.file("report.txt");
  // Once creating and once replacing; afterwards the folder holds one entry, so commit leaves no
  // temporary.
  for (const std::string content : {"first\r\n", "second, longer\r\n"}) {
    SafeFile file(target);
    ASSERT_TRUE(file.isOpen());
    file.write(content);
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(ReadFileBytes(target), content);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeFile, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  const std::string target = dir.file("report.txt");
  WriteFileBytes(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  SafeFile file(target);
  file.write("new");
  ASSERT_TRUE(file.commit());
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(SafeFile, WhileWrittenNoMoreOpenThanTheFileItBecomes) {
  TempDir dir;
  // umask can only be read by setting it, so it is set to 0 and put straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const struct {
    const char* name;
    std::optional<mode_t> existing;
    // Mode the file must end with: for a new file 0666 less the umask, e.g. 0644 under 022;
    // otherwise the file's own.
    mode_t mode;
  } cases[] = {
      {"new", std::nullopt, 0666 & ~mask},
      {"private", 0600, 0600},
      {"open to all", 0666, 0666},
      {"a program", 0750, 0750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.file(std::string(c.name) + ".txt");
    if (c.existing) {
      WriteFileBytes(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
    }
    SafeFile file(target);
    file.write("new");
    // Any temporary of this case, named with a dot before the case's name, must have no permission
    // bit the final file will lack.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (!entry.path().filename().string().starts_with("." + std::string(c.name))) continue;
      struct stat temporary {};
      ASSERT_EQ(::stat(entry.path().c_str(), &temporary), 0);
      EXPECT_EQ(temporary.st_mode & 07777 & ~c.mode, 0u);
    }
    ASSERT_TRUE(file.commit());
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadFileBytes(target), "new");
  }
}

TEST(SafeFile, WritesThroughASymbolicLink) {
  TempDir dir;
  WriteFileBytes(dir.file("real.txt"), "old");
  fs::create_symlink(dir.file("real.txt"), dir.file("link.txt"));
  SafeFile file(dir.file("link.txt"));
  file.write("new");
  ASSERT_TRUE(file.commit());
  // The link stays a link and the bytes land in the file it points to.
  EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
  EXPECT_EQ(ReadFileBytes(dir.file("real.txt")), "new");
}

TEST(SafeFile, AnUncommittedFileLeavesNothing) {
  TempDir dir;
  const std::string target = dir.file("report.txt");
  WriteFileBytes(target, "old");
  {
    SafeFile file(target);
    file.write("half of a new report");
  }
  // The old bytes stay and the folder holds only the target: the temporary went away with the
  // uncommitted object.
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeFile, CannotCreate) {
  TempDir dir;
  fs::create_directory(dir.file("folder"));
  const struct {
    const char* name;
    std::string path;
    std::string cause;
  } cases[] = {
      {"missing folder", dir.file("no/such/folder/r.txt"), "No such file or directory"},
      {"onto a directory", dir.file("folder"), "Is a directory"},
      {"under a file", "/dev/null/r.txt", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SafeFile file(c.path);
    EXPECT_FALSE(file.isOpen());
    // Writing and committing after a failed open are still allowed; commit reports false and the
    // failure stays CannotCreate.
    file.write("x");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.failure(), Failure::CannotCreate);
    EXPECT_EQ(file.cause(), c.cause);
  }
  // The failed attempt onto the folder left no temporary inside it.
  EXPECT_TRUE(fs::is_directory(dir.file("folder")));
  EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

TEST(MakeFolders, AsMkdirP) {
  TempDir dir;
  WriteFileBytes(dir.file("file"), "");
  const struct {
    const char* name;
    std::string folder;
    // Whether MakeFolders reports success; a regular file already holding the name counts as made
    // and stays a file.
    bool made;
  } cases[] = {
      {"under one that is there", dir.file("a"), true},
      {"three deep", dir.file("b/c/d"), true},
      {"there already", dir.file("b/c"), true},
      {"a file of that name", dir.file("file"), true},
      {"under a file", dir.file("file/e"), false},
      {"where no folder can be made", "/proc/no/such", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeFolders(c.folder), c.made);
  }
  EXPECT_TRUE(fs::is_directory(dir.file("a")));
  EXPECT_TRUE(fs::is_directory(dir.file("b/c/d")));
  EXPECT_TRUE(fs::is_regular_file(dir.file("file")));
}

TEST(SafeFile, AWriteThatStopsShortIsAWriteError) {
  SafeFile file("/dev/full");  // a device: written in place, always full
  ASSERT_TRUE(file.isOpen());
  file.write("report");
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(file.failure(), Failure::CannotWrite);
  EXPECT_EQ(file.cause(), "No space left on device");
}

// Past a few megabytes the writes go on a thread of their own: the bytes come
// out whole and in order, whatever the sizes of the writes, and a failure is
// still seen, by the next writes and at the end.
TEST(SafeFile, ALargeFileWrittenOnAThreadOfItsOwn) {
  TempDir dir;
  const std::string target = dir.file("report.txt");
  std::string want;
  {
    SafeFile file(target);
    ASSERT_TRUE(file.isOpen());
    // Sizes follow (i × 7919) mod 1,572,864 + 1: 1 byte of 'a', then 7,920 of 'b', and so on until
    // 24 MiB.
    for (std::size_t i = 0; want.size() < (std::size_t{24} << 20); ++i) {
      // From a byte to a megabyte and a half, each write its own letter.
      const std::string piece((i * 7919) % (std::size_t{3} << 19) + 1, static_cast<char>('a' + i % 26));
      file.write(piece);
      want += piece;
    }
    EXPECT_TRUE(file.commit());
  }
  // EXPECT_TRUE on == so a failure does not print two strings of 24 MiB.
  EXPECT_TRUE(ReadFileBytes(target) == want);

  {
    // Not committed while the thread writes: nothing is left.
    SafeFile file(dir.file("half.txt"));
    // 20 MiB handed over and the object destroyed at once, while its thread may still be writing.
    file.write(std::string(std::size_t{20} << 20, 'x'));
  }
  EXPECT_FALSE(fs::exists(dir.file("half.txt")));

  SafeFile full("/dev/full");
  ASSERT_TRUE(full.isOpen());
  for (int i = 0; i < 20; ++i) full.write(std::string(std::size_t{1} << 20, 'x'));
  // ENOSPC already shows through error before commit, so a failure on the thread reaches later
  // calls.
  EXPECT_EQ(full.error(), ENOSPC);
  EXPECT_FALSE(full.commit());
  EXPECT_EQ(full.cause(), "No space left on device");
}

// A pipe whose reader goes away after twelve megabytes: the failure comes on
// the writing thread, and is seen.
TEST(DescriptorOutput, AFailureOnTheWritingThreadIsSeen) {
  // With SIGPIPE ignored, writing to a pipe with no reader fails with EPIPE instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread reader([&] {
    std::vector<char> bytes(std::size_t{1} << 16);
    std::size_t got = 0;
    // Takes 12 MiB and closes, so the rest of up to 40 MiB has nowhere to go.
    while (got < (std::size_t{12} << 20)) {
      const ssize_t n = ::read(ends[0], bytes.data(), bytes.size());
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(ends[0]);
  });
  {
    DescriptorOutput out(ends[1]);
    // Stops at the first write after which an error is reported.
    for (int i = 0; i < 40 && out.error() == 0; ++i) out.write(std::string(std::size_t{1} << 20, 'x'));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), EPIPE);
  }
  reader.join();
  ::close(ends[1]);
}

// Through a pipe, which takes the bytes only as fast as its reader reads them:
// the thread of its own is still writing when the last bytes are flushed, and
// they come after it, in order.
TEST(DescriptorOutput, WrittenOnAThreadOfItsOwnInOrder) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string got;
  std::thread reader([&] {
    std::vector<char> bytes(std::size_t{1} << 16);
    // Reads until end of file, which comes only once the write end is closed.
    for (ssize_t n; (n = ::read(ends[0], bytes.data(), bytes.size())) > 0;)
      got.append(bytes.data(), static_cast<std::size_t>(n));
    ::close(ends[0]);
  });
  std::string want;
  {
    DescriptorOutput out(ends[1]);
    for (std::size_t i = 0; want.size() < (std::size_t{20} << 20); ++i) {
      const std::string piece((i * 7919) % (std::size_t{3} << 19) + 1, static_cast<char>('a' + i % 26));
      out.write(piece);
      want += piece;
    }
    // A buffer's worth, handed to the thread, and right after it the end.
    const std::string last(std::size_t{1} << 20, 'y');
    want += last + "end";
    out.write(last);
    out.write("end");
    EXPECT_TRUE(out.flush());
  }
  ::close(ends[1]);
  // Joined after the write end is closed, since the reader waits for end of file; the other order
  // would hang.
  reader.join();
  EXPECT_TRUE(got == want);
}

}  // namespace
