/*
 * Checks the string, memory, file and handle streams against real buffers and files. The first
 * tests run one set of expectations over three kinds of stream, each holding "hello"; the later
 * ones cover what is particular to one kind. The plain Read, Write and Seek report trouble through
 * their return value, while the ReadBuffer and WriteBuffer forms throw when they cannot move the
 * full count. Reads and writes share one position per stream, so many expected values depend on
 * the calls before them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "ostrel/ui/Streams.h"

using namespace ostrel::ui;
using ostrel::test::readFile;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

// The same behaviour is asked of every kind of stream; each case builds one over "hello".
struct StreamKind {
  const char* name;
  // The folder is passed in so that the file case has somewhere to put its file; the other kinds
  // ignore it.
  std::function<std::unique_ptr<TStream>(const ScratchFolder&)> make;
};

std::unique_ptr<TStream> memoryWithHello() {
  auto s = std::make_unique<TMemoryStream>();
  s->WriteBuffer(std::string_view("hello"));
  // Writing leaves the position at the end, so it is moved back to make this stream start like the
  // other kinds.
  s->SetPosition(0);
  return s;
}

std::unique_ptr<TStream> fileWithHello(const ScratchFolder& dir) {
  writeFile(dir.file("hello.bin"), "hello");
  // Opened for both directions because the shared tests write as well as read.
  return std::make_unique<TFileStream>(dir.file("hello.bin"), fmOpenReadWrite);
}

const StreamKind kKinds[] = {
    {"string", [](const ScratchFolder&) { return std::make_unique<TStringStream>("hello"); }},
    {"memory", [](const ScratchFolder&) { return memoryWithHello(); }},
    {"file", fileWithHello},
};

TEST(Streams, ReadSeekAndSizeAgreeForEveryKind) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // Declared before the stream so that the stream, and any open file, is destroyed before the
    // folder.
    ScratchFolder dir;
    auto s = kind.make(dir);
    EXPECT_EQ(s->Size(), 5);
    EXPECT_EQ(s->Position(), 0);
    char buf[8] = {};
    EXPECT_EQ(s->Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "hel");
    EXPECT_EQ(s->Read(buf, 8), 2);  // only what is left
    EXPECT_EQ(s->Read(buf, 8), 0);
    EXPECT_EQ(s->Read(buf, -4), 0);
    // Two back from the end of five bytes is 3, and one further on is 4.
    EXPECT_EQ(s->Seek(-2, soFromEnd), 3);
    EXPECT_EQ(s->Seek(1, soFromCurrent), 4);
    EXPECT_EQ(s->Seek(-1, soFromBeginning), -1);  // refused, position kept
    EXPECT_EQ(s->Position(), 4);
    EXPECT_EQ(s->Seek(0, 7), -1);  // unknown origin
    s->SetPosition(10);  // beyond the end is allowed; reading there gives nothing
    EXPECT_EQ(s->Read(buf, 1), 0);
  }
}

TEST(Streams, TextBufferFormsClampTheCountToTheString) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ScratchFolder dir;
    auto s = kind.make(dir);
    std::string small(2, '.');
    EXPECT_EQ(s->Read(small, 1000), 2);  // never past the two bytes of the buffer
    EXPECT_EQ(small, "he");
    std::string empty;
    EXPECT_EQ(s->Read(empty, 3), 0);
    EXPECT_EQ(s->Position(), 2);
    // Starts at position 2, where the read above stopped, so "XY" replaces the two l's of "hello"
    // and gives "heXYo".
    EXPECT_EQ(s->Write(std::string_view("XY"), 1000), 2);
    EXPECT_EQ(s->Write(std::string_view("ZZ"), -1), 0);
    s->SetPosition(0);
    std::string all(5, '.');
    // The count is cut to the string's five bytes before the check for a short read, so asking for
    // 99 does not throw.
    s->ReadBuffer(all, 99);
    EXPECT_EQ(all, "heXYo");
    std::string more(4, '.');
    s->SetPosition(3);
    EXPECT_THROW(s->ReadBuffer(more, 4), EReadError);  // two left, four asked
  }
}

TEST(Streams, WritingPastTheEndGrowsMemoryAndZeroFillsTheGap) {
  TMemoryStream m;
  m.SetPosition(3);
  m.WriteBuffer(std::string_view("ab"));
  EXPECT_EQ(m.Size(), 5);
  // The length is given explicitly because the text begins with NUL bytes and would otherwise be
  // taken as empty.
  EXPECT_EQ(std::string(m.Memory(), 5), std::string("\0\0\0ab", 5));
  TStringStream s("12345");
  s.SetPosition(1);
  s.WriteString("x");  // overwrites in place, keeps what follows
  EXPECT_EQ(s.DataString(), "1x345");
  // From position 4 the "y" replaces the "5" and the "z" is appended, so five characters become
  // six.
  s.SetPosition(4);
  s.WriteString("yz");
  EXPECT_EQ(s.DataString(), "1x34yz");
  s.SetPosition(2);
  EXPECT_EQ(s.ReadString(100), "34yz");
  EXPECT_EQ(s.ReadString(-1), "");
}

TEST(Streams, MemoryStreamsRefuseToGrowBeyondTheirLimit) {
  TMemoryStream m;
  m.WriteBuffer(std::string_view("abc"));
  EXPECT_THROW(m.SetSize(kMaxMemoryStreamSize + 1), EStreamError);
  EXPECT_THROW(m.SetSize(-1), EStreamError);
  // Moving to the limit is allowed and allocates nothing; it is the one-byte write there that
  // would exceed it and throws, leaving the size at 3.
  m.SetPosition(kMaxMemoryStreamSize);
  EXPECT_THROW(m.Write("x", 1), EStreamError);
  EXPECT_EQ(m.Size(), 3);
}

TEST(Streams, SetSizeTruncatesAndExtends) {
  TMemoryStream m;
  m.WriteBuffer(std::string_view("abcdef"));
  m.SetSize(2);
  EXPECT_EQ(m.Position(), 2);  // moved back to the new end
  m.SetSize(4);
  EXPECT_EQ(std::string(m.Memory(), 4), std::string("ab\0\0", 4));

  ScratchFolder dir;
  TFileStream f(dir.file("f"), fmCreate);
  f.WriteBuffer(std::string_view("abcdef"));
  f.SetSize(3);
  EXPECT_EQ(f.Size(), 3);
  // Read while the stream is still open, so the writes and the cut must have reached the file
  // without waiting for the destructor.
  EXPECT_EQ(readFile(dir.file("f")), "abc");
  EXPECT_THROW(f.SetSize(-1), EStreamError);
}

TEST(Streams, CopyFromCopiesCountOrTheWholeSource) {
  TStringStream source("0123456789");
  TMemoryStream target;
  source.SetPosition(2);
  EXPECT_EQ(target.CopyFrom(source, 3), 3);
  EXPECT_EQ(std::string(target.Memory(), 3), "234");
  // The ten bytes go in at the target's position, after the three already there, hence a size of
  // 13.
  EXPECT_EQ(target.CopyFrom(source, 0), 10);  // 0: all of it, from the start
  EXPECT_EQ(target.Size(), 13);
  EXPECT_EQ(target.CopyFrom(source, -5), 0);
  source.SetPosition(8);
  // Only the two bytes at 8 and 9 are left, so five cannot be supplied.
  EXPECT_THROW(target.CopyFrom(source, 5), EReadError);

  // A copy larger than one internal chunk.
  std::string big(200000, 'x');
  // A different last byte shows up a tail that is lost or misplaced between chunks.
  big[199999] = 'y';
  TStringStream bigSource(big);
  TStringStream bigTarget;
  EXPECT_EQ(bigTarget.CopyFrom(bigSource, 0), 200000);
  EXPECT_EQ(bigTarget.DataString(), big);
}

TEST(FileStream, ModesCreateOpenAndRefuse) {
  ScratchFolder dir;
  const std::string path = dir.file("data.bin");
  {
    TFileStream created(path, fmCreate | fmShareExclusive);
    created.WriteBuffer(std::string_view("abc"));
    EXPECT_EQ(created.FileName(), path);
  }
  {
    TFileStream reader(dir.path() + "\\data.bin", fmOpenRead | fmShareDenyWrite);  // backslash form
    EXPECT_EQ(reader.Write("x", 1), 0);  // opened for reading only
    // Write reports 0 bytes, and WriteBuffer turns that short count into an exception.
    EXPECT_THROW(reader.WriteBuffer("x", 1), EWriteError);
  }
  {
    TFileStream writer(path, fmOpenWrite);
    // fmOpenWrite keeps the content and starts at 0, so without this seek the "d" would replace
    // the "a".
    writer.Seek(0, soFromEnd);
    writer.WriteBuffer(std::string_view("d"));
  }
  EXPECT_EQ(readFile(path), "abcd");
  {
    TFileStream again(path, fmCreate);  // empties an existing file
  }
  EXPECT_EQ(readFile(path), "");

  EXPECT_THROW(TFileStream(dir.file("missing"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir.file("no/such/new"), fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);  // a folder is not a file
  EXPECT_THROW(TFileStream(path, 3), EFOpenError);                 // no such access mode
}

TEST(FileStream, CreatedFilesFollowTheUmask) {
  ScratchFolder dir;
  // With this mask a new file asked for as 0666 ends up as 0644. The mask belongs to the whole
  // process, so it is put back right after the file is created.
  const mode_t old = ::umask(022);
  { TFileStream f(dir.file("m"), fmCreate); }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("m").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(HandleStream, UsesButDoesNotCloseItsHandle) {
  ScratchFolder dir;
  writeFile(dir.file("h"), "xyz");
  const int fd = ::open(dir.file("h").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    THandleStream s(fd);
    EXPECT_EQ(s.Handle(), fd);
    std::string buf(3, '.');
    EXPECT_EQ(s.Read(buf, 3), 3);
    EXPECT_EQ(buf, "xyz");
  }
  // lseek would return -1 on a closed descriptor.
  EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);  // still open
  ::close(fd);
}

TEST(MemoryStream, LoadAndSaveWholeContent) {
  ScratchFolder dir;
  writeFile(dir.file("in"), std::string("a\0b", 3));
  TMemoryStream m;
  m.LoadFromFile(dir.file("in"));
  EXPECT_EQ(m.Size(), 3);
  EXPECT_EQ(m.Position(), 0);
  m.SetPosition(2);
  m.SaveToFile(dir.file("out"));  // the whole block, whatever the position
  EXPECT_EQ(readFile(dir.file("out")), std::string("a\0b", 3));
  EXPECT_THROW(m.LoadFromFile(dir.file("missing")), EFOpenError);
  // The file is opened before the old content is given up, so a failed load loses nothing.
  EXPECT_EQ(m.Size(), 3);
  EXPECT_THROW(m.SaveToFile(dir.file("no/such/out")), EFCreateError);

  TStringStream text("from a stream");
  text.SetPosition(5);
  m.LoadFromStream(text);  // read from the source's start
  EXPECT_EQ(std::string(m.Memory(), static_cast<size_t>(m.Size())), "from a stream");
  TStringStream copy;
  m.SaveToStream(copy);
  EXPECT_EQ(copy.DataString(), "from a stream");
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Position(), 0);
}

}  // namespace
