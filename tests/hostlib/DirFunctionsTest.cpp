/*
 * Runs the folder functions against real trees on disk: first creating, testing and removing
 * single folders, then dirCopy, dirSync and dirMaster. A tree is written from a map by makeTree
 * and read back into a map by treeOf, so a whole result can be compared in one equality. Rules
 * common to the three tree operations are tested in loops over kTreeOps, with a new scratch folder
 * for each operation; what sets them apart is tested in the suites after those. Where the newer
 * file should win, both ages are set by hand with setAge.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "HostlibTestSupport.h"
#include "TestSupport.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/hostlib/DirFunctions.h"
#include "ostrel/hostlib/PathFunctions.h"
#include "ostrel/hostlib/ScriptError.h"

using namespace ostrel::hostlib;
using ostrel::test::readFile;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;
namespace fs = std::filesystem;

using ostrel::test::InFolder;

namespace {

// A tree as text: relative path -> content, folders (ending with "/") -> "". Hidden entries count.
using Tree = std::map<std::string, std::string>;

// A link becomes "path@" with its target as content, next to the two forms described above. The
// recursive iterator does not enter linked folders, so nothing behind a link shows up in the map.
// A missing root gives the same empty map as an empty folder; a test that must tell them apart has
// to check the folder itself.
Tree treeOf(const std::string& root) {
  Tree tree;
  if (!fs::exists(root)) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    // Links have to be sorted out first: is_directory() follows them, so a link to a folder would
    // otherwise be recorded as a real folder.
    if (it->is_symlink())
      tree[rel + "@"] = fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = readFile(it->path().string());
  }
  return tree;
}

// Adds to whatever already stands at root, and creates root even for an empty map. Parents are
// made on demand, so {"sub/b.txt", "B"} needs no "sub/" entry. treeOf does list such parents,
// which is why expected maps are often longer than the ones the tree was built from. Keys must not
// be empty, because back() reads their last character.
void makeTree(const std::string& root, const Tree& tree) {
  fs::create_directories(root);
  for (const auto& [rel, content] : tree) {
    const std::string path = root + "/" + rel;
    if (rel.back() == '/') {
      fs::create_directories(path);
    } else {
      fs::create_directories(fs::path(path).parent_path());
      writeFile(path, content);
    }
  }
}

// Sets access and modification time alike, with no fraction of a second. The ASSERT returns from
// this helper only; the calling test is marked as failed but runs on.
void setAge(const std::string& path, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Follows links and drops the nanoseconds. If stat fails, the zeroed struct makes the result 0 in
// addition to the recorded failure.
std::time_t ageOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtim.tv_sec;
}

// ----- single folders ---------------------------------------------------------------------------------

TEST(DirFunctions, CreateForceRemoveAndExists) {
  ScratchFolder dir;
  EXPECT_TRUE(dirCreate(dir.file("a")));
  EXPECT_FALSE(dirCreate(dir.file("a")));        // exists already
  EXPECT_FALSE(dirCreate(dir.file("x/y")));      // the parent must exist
  EXPECT_FALSE(dirCreate(""));
  // A backslash is an ordinary name character on POSIX systems, so the check through "x/y/z" below
  // passes only if dirForce turned the backslashes into separators.
  EXPECT_TRUE(dirForce(dir.path() + "\\x\\y\\z"));
  EXPECT_TRUE(dirExists(dir.file("x/y/z")));
  EXPECT_TRUE(dirForce(dir.file("x/y/z")));       // already there is fine
  writeFile(dir.file("file"), "");
  // A plain file in the middle of the path gives false, whereas the empty name further down raises
  // an error.
  EXPECT_FALSE(dirForce(dir.file("file/sub")));
  EXPECT_FALSE(dirExists(dir.file("file")));
  EXPECT_FALSE(dirExists(""));
  // The catch block is there to compare the message too, which EXPECT_THROW cannot do; ADD_FAILURE
  // covers the case that nothing is thrown.
  try {
    dirForce("");
    ADD_FAILURE() << "no error raised";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Cannot create empty directory");
  }
  EXPECT_FALSE(dirRemove(dir.file("x")));  // not empty
  EXPECT_TRUE(dirRemove(dir.file("x/y/z")));
  EXPECT_FALSE(dirExists(dir.file("x/y/z")));
  ::symlink(dir.file("a").c_str(), dir.file("link").c_str());
  EXPECT_TRUE(dirExists(dir.file("link")));  // links are followed
}

// ----- refusals shared by the three tree operations -------------------------------------------------

using TreeOp = std::function<void(const std::string&, const std::string&)>;

// The name goes into SCOPED_TRACE, so a failure inside a shared loop tells which operation it
// belongs to.
const struct {
  const char* name;
  TreeOp op;
} kTreeOps[] = {{"dirCopy", dirCopy}, {"dirSync", dirSync}, {"dirMaster", dirMaster}};

// Arguments are refused by what they resolve to, not by their spelling: "tree\sub\..\" and the
// link "alias" both end up at the source. A refusal must also come before the first change on
// disk, which the checks after the loop establish.
TEST(TreeOperations, RefuseArgumentsThatWouldDamageATree) {
  for (const auto& kind : kTreeOps) {
    SCOPED_TRACE(kind.name);
    ScratchFolder dir;
    const Tree original = {{"a.txt", "A"}, {"sub/b.txt", "B"}};
    makeTree(dir.file("tree"), original);
    makeTree(dir.file("other"), {{"keep.txt", "K"}});
    ::symlink(dir.file("tree").c_str(), dir.file("alias").c_str());
    const std::string tree = dir.file("tree");
    const struct {
      std::string source, dest;
    } refused[] = {
        {"", dir.file("other")},
        {tree, ""},
        {dir.file("missing"), dir.file("other")},
        {dir.file("other/keep.txt"), dir.file("new")},  // a file is no source folder
        {tree, tree},
        {tree, tree + "/"},
        {tree, dir.path() + "\\tree\\sub\\..\\"},  // the same folder after resolving
        {tree, dir.file("alias")},                  // the same folder through a link
        {tree, dir.file("tree/sub")},               // the destination inside the source
        {tree, dir.file("tree/sub/new")},           // ... even where it does not exist yet
        {dir.file("tree/sub"), tree},               // the source inside the destination
        {dir.file("alias/sub"), tree},
    };
    for (const auto& r : refused) EXPECT_THROW(kind.op(r.source, r.dest), ScriptError) << r.source << " / " << r.dest;
    // One look after all the cases is enough, since they share these two trees and damage done by
    // any of them would still be visible here.
    EXPECT_EQ(treeOf(tree), (Tree{{"a.txt", "A"}, {"sub/", ""}, {"sub/b.txt", "B"}}));
    EXPECT_EQ(treeOf(dir.file("other")), (Tree{{"keep.txt", "K"}}));
    // "new" was the destination of the case whose source is a file. The refusal must not leave a
    // freshly created folder behind.
    EXPECT_FALSE(fs::exists(dir.file("new")));
  }
}

// "data" is a textual prefix of "data2", yet neither folder holds the other. A containment test
// that ignored the separator would refuse this call.
TEST(TreeOperations, AFolderWhoseNameStartsLikeTheOtherIsNotInsideIt) {
  for (const auto& kind : kTreeOps) {
    SCOPED_TRACE(kind.name);
    ScratchFolder dir;
    makeTree(dir.file("data"), {{"f", "1"}});
    kind.op(dir.file("data"), dir.file("data2"));
    EXPECT_EQ(readFile(dir.file("data2/f")), "1");
  }
}

TEST(TreeOperations, ARootNameRecurringInsideTheTreeMapsByPrefixOnly) {
  for (const auto& kind : kTreeOps) {
    SCOPED_TRACE(kind.name);
    ScratchFolder dir;
    InFolder here(dir.path());
    // Relative roots: "t/" recurs as "x/t/" and, in another case, as "T/" inside the tree.
    makeTree("t", {{"x/t/f.txt", "deep"}, {"T/g.txt", "upper"}, {"top.txt", "top"}});
    // Replacing each "t/" in a path would turn "t/x/t/f.txt" into "copy/x/copy/f.txt". Only the
    // leading root may be exchanged, so the inner "x/t/" has to survive in the result.
    kind.op("t", "copy");
    EXPECT_EQ(treeOf("copy"),
              (Tree{{"T/", ""}, {"T/g.txt", "upper"}, {"top.txt", "top"}, {"x/", ""}, {"x/t/", ""}, {"x/t/f.txt", "deep"}}));
    EXPECT_EQ(treeOf("t").size(), 6u);  // the source is untouched
  }
}

// Following dst/sub would put f.txt into "outside", and a deletion through it could take
// secret.txt away. What becomes of the link dst/sub itself is left open: no check here looks at
// it.
TEST(TreeOperations, LinkedFoldersAreNeverEnteredOnEitherSide) {
  for (const auto& kind : kTreeOps) {
    SCOPED_TRACE(kind.name);
    ScratchFolder dir;
    makeTree(dir.file("outside"), {{"secret.txt", "S"}});
    makeTree(dir.file("src"), {{"sub/f.txt", "new"}, {"real.txt", "R"}});
    ::symlink(dir.file("outside").c_str(), dir.file("src/link").c_str());
    makeTree(dir.file("dst"), {});
    ::symlink(dir.file("outside").c_str(), dir.file("dst/sub").c_str());  // where src has a real folder
    kind.op(dir.file("src"), dir.file("dst"));
    EXPECT_EQ(treeOf(dir.file("outside")), (Tree{{"secret.txt", "S"}}));  // nothing written or deleted there
    // exists() follows links, but the target of a copied link would be there, so false does mean
    // that no such entry was made.
    EXPECT_FALSE(fs::exists(dir.file("dst/link")));
    EXPECT_EQ(readFile(dir.file("dst/real.txt")), "R");
    EXPECT_TRUE(fs::is_symlink(dir.file("src/link")));
  }
}

TEST(TreeOperations, AFileBothTreesShareIsLeftAlone) {
  for (const auto& kind : kTreeOps) {
    SCOPED_TRACE(kind.name);
    ScratchFolder dir;
    makeTree(dir.file("src"), {{"shared.txt", "precious"}});
    makeTree(dir.file("dst"), {});
    // Both names now lead to the same data. Opening the destination with truncation would empty
    // the source as well, before a byte was read.
    ASSERT_EQ(::link(dir.file("src/shared.txt").c_str(), dir.file("dst/shared.txt").c_str()), 0);
    // The age belongs to the shared file, so this one call sets it for both names and neither side
    // can look newer.
    setAge(dir.file("src/shared.txt"), 1000000000);
    kind.op(dir.file("src"), dir.file("dst"));
    EXPECT_EQ(readFile(dir.file("src/shared.txt")), "precious");
    EXPECT_EQ(readFile(dir.file("dst/shared.txt")), "precious");
  }
}

TEST(TreeOperations, PendingMessagesRunAfterEachEntry) {
  for (const auto& kind : kTreeOps) {
    SCOPED_TRACE(kind.name);
    ScratchFolder dir;
    makeTree(dir.file("src"), {{"a", "1"}, {"b/c", "2"}});
    int calls = 0;
    // The handler refers to the local counter, so it must be replaced before the loop body ends;
    // otherwise a later call would write to a variable that is gone.
    setPendingMessagesHandler([&] { ++calls; });
    kind.op(dir.file("src"), dir.file("dst"));
    setPendingMessagesHandler({});
    EXPECT_GE(calls, 3);  // a, b/, b/c at least
  }
}

// ----- dirCopy -----------------------------------------------------------------------------------------

TEST(DirCopy, CopiesFoldersEvenEmptyOnesAndReplacesFiles) {
  ScratchFolder dir;
  // The explicit length keeps the zero byte: built from the bare literal, the string would end
  // before it and be empty.
  makeTree(dir.file("src"), {{"a.txt", "new a"}, {"empty/", ""}, {"deep/er/b.bin", std::string("\0\1", 2)},
                             {".hidden", "h"}, {"sub/.hidden/x", "x"}});
  setAge(dir.file("src/a.txt"), 1000000000);
  // The old a.txt is longer than the new one, so a copy that overwrote without cutting the file
  // would leave a visible tail.
  makeTree(dir.file("dst"), {{"a.txt", "old a, longer than the new one"}, {"extra.txt", "stays"}});
  dirCopy(dir.file("src"), dir.path() + "\\dst\\");
  // "sub/" arrives empty because all it holds is hidden, and extra.txt stays because dirCopy
  // deletes nothing that the source lacks.
  EXPECT_EQ(treeOf(dir.file("dst")), (Tree{{"a.txt", "new a"},
                                           {"deep/", ""},
                                           {"deep/er/", ""},
                                           {"deep/er/b.bin", std::string("\0\1", 2)},
                                           {"empty/", ""},
                                           {"extra.txt", "stays"},
                                           {"sub/", ""}}));  // hidden entries are not copied
  EXPECT_EQ(ageOf(dir.file("dst/a.txt")), 1000000000);
}

TEST(DirCopy, CreatesTheDestinationWithItsParents) {
  ScratchFolder dir;
  makeTree(dir.file("src"), {{"f", "1"}});
  dirCopy(dir.file("src"), dir.file("new/deeper/dst"));
  EXPECT_EQ(readFile(dir.file("new/deeper/dst/f")), "1");
  // A file stands where a parent folder is needed. A destination that cannot be created raises,
  // while a single file that cannot be copied is just reported, as the next test shows.
  writeFile(dir.file("blocker"), "");
  EXPECT_THROW(dirCopy(dir.file("src"), dir.file("blocker/dst")), ScriptError);
}

TEST(DirCopy, ReportsEachFailedCopyInTheDebugText) {
  ScratchFolder dir;
  makeTree(dir.file("src"), {{"a.txt", "A"}, {"b.txt", "B"}});
  makeTree(dir.file("dst"), {{"a.txt/", ""}});  // a folder where a file should go
  // Text left from earlier would falsify both searches below: it could supply the expected message
  // or mention b.txt.
  clearDebugBuffer();
  dirCopy(dir.file("src"), dir.file("dst"));
  const std::string expected =
      " : Unable to copy file : " + dir.file("src/a.txt") + " to " + dir.file("dst/a.txt");
  EXPECT_NE(debugBuffer().find(expected), std::string::npos) << debugBuffer();
  EXPECT_EQ(debugBuffer().find("b.txt"), std::string::npos);
  EXPECT_EQ(readFile(dir.file("dst/b.txt")), "B");  // the copy went on
  clearDebugBuffer();
}

// ----- dirSync -----------------------------------------------------------------------------------------

TEST(DirSync, EachSideGetsWhatItLacksAndTheNewerFileWins) {
  ScratchFolder dir;
  makeTree(dir.file("s"), {{"only-s.txt", "s"}, {"both/newer-in-s.txt", "S new"}, {"both/newer-in-d.txt", "S old"},
                           {"same.txt", "S same"}});
  makeTree(dir.file("d"), {{"only-d/x.txt", "d"}, {"both/newer-in-s.txt", "D old"}, {"both/newer-in-d.txt", "D new"},
                           {"same.txt", "D same"}, {"empty-d/", ""}});
  // Files written one right after the other have nearly the same time, so each pair with a winner
  // gets ages far apart.
  setAge(dir.file("s/both/newer-in-s.txt"), 2000000000);
  setAge(dir.file("d/both/newer-in-s.txt"), 1000000000);
  setAge(dir.file("s/both/newer-in-d.txt"), 1000000000);
  setAge(dir.file("d/both/newer-in-d.txt"), 2000000000);
  setAge(dir.file("s/same.txt"), 1500000000);
  setAge(dir.file("d/same.txt"), 1500000000);
  dirSync(dir.file("s"), dir.file("d"));
  // same.txt is missing here because its two versions stay different; it is checked by itself and
  // erased from both maps before they are compared with this one.
  const Tree both = {{"both/", ""},         {"both/newer-in-d.txt", "D new"}, {"both/newer-in-s.txt", "S new"},
                     {"empty-d/", ""},      {"only-d/", ""},                  {"only-d/x.txt", "d"},
                     {"only-s.txt", "s"}};
  Tree s = treeOf(dir.file("s")), d = treeOf(dir.file("d"));
  EXPECT_EQ(s["same.txt"], "S same");  // equal ages: nothing moves
  EXPECT_EQ(d["same.txt"], "D same");
  s.erase("same.txt");
  d.erase("same.txt");
  EXPECT_EQ(s, both);
  EXPECT_EQ(d, both);
  EXPECT_EQ(ageOf(dir.file("s/both/newer-in-d.txt")), 2000000000);  // copies keep the time
  // only-d/x.txt never got a fixed age, so the two sides are compared with each other, to the
  // second.
  EXPECT_EQ(ageOf(dir.file("d/only-d/x.txt")), ageOf(dir.file("s/only-d/x.txt")));
}

// The folder is created on the other side although its one file is not taken along, so the two
// trees may differ in hidden files after a sync.
TEST(DirSync, HiddenFilesAreNeitherCopiedNorDeleted) {
  ScratchFolder dir;
  makeTree(dir.file("s"), {{"a", "1"}});
  makeTree(dir.file("d"), {{"folder/.keep", "hidden"}});
  dirSync(dir.file("s"), dir.file("d"));
  EXPECT_EQ(readFile(dir.file("d/folder/.keep")), "hidden");
  EXPECT_FALSE(fs::exists(dir.file("s/folder/.keep")));
  EXPECT_TRUE(fs::is_directory(dir.file("s/folder")));
}

// ----- dirMaster ---------------------------------------------------------------------------------------

TEST(DirMaster, MirrorsTheMasterAndDeletesWhatItLacks) {
  ScratchFolder dir;
  makeTree(dir.file("m"), {{"keep.txt", "M"}, {"newer-in-sub.txt", "M old"}, {"empty/", ""}, {"f/g.txt", "G"}});
  // only-sub holds a hidden file. It has to be deleted with the rest, since a folder that is not
  // empty cannot be removed; dirSync, by contrast, leaves hidden files where they are.
  makeTree(dir.file("s"), {{"newer-in-sub.txt", "S new"},
                           {"gone.txt", "x"},
                           {"f/stale.txt", "x"},
                           {"only-sub/a/b.txt", "x"},
                           {"only-sub/.hidden", "x"},
                           {"empty-only-sub/", ""}});
  setAge(dir.file("m/newer-in-sub.txt"), 1000000000);
  setAge(dir.file("s/newer-in-sub.txt"), 2000000000);
  dirMaster(dir.file("m"), dir.file("s"));
  // One map serves both sides: newer-in-sub.txt travels against the usual direction, so the master
  // changes as well.
  const Tree mirror = {{"empty/", ""},  // an empty folder of the master is kept
                       {"f/", ""},
                       {"f/g.txt", "G"},
                       {"keep.txt", "M"},
                       {"newer-in-sub.txt", "S new"}};
  EXPECT_EQ(treeOf(dir.file("s")), mirror);
  EXPECT_EQ(treeOf(dir.file("m")), mirror);  // the newer submissive file went to the master
}

TEST(DirMaster, LinksInTheSubmissiveTreeAreRemovedNotFollowed) {
  ScratchFolder dir;
  makeTree(dir.file("outside"), {{"data.txt", "D"}});
  makeTree(dir.file("m"), {{"x", "1"}});
  makeTree(dir.file("s"), {{"folder/", ""}});
  ::symlink(dir.file("outside/data.txt").c_str(), dir.file("s/folder/file-link").c_str());
  ::symlink(dir.file("outside").c_str(), dir.file("s/folder/dir-link").c_str());
  dirMaster(dir.file("m"), dir.file("s"));
  // The folder can vanish only if both links in it were removed first.
  EXPECT_FALSE(fs::exists(dir.file("s/folder")));
  EXPECT_EQ(treeOf(dir.file("outside")), (Tree{{"data.txt", "D"}}));
}

TEST(DirMaster, TheSubmissiveRootItselfStaysEvenWhenEmptied) {
  ScratchFolder dir;
  // An empty master is valid, unlike a missing one, which all three operations refuse.
  makeTree(dir.file("m"), {});
  makeTree(dir.file("s"), {{"only.txt", "x"}});
  dirMaster(dir.file("m"), dir.file("s"));
  // Needed besides the next check, because treeOf gives an empty map for a deleted root too.
  EXPECT_TRUE(fs::is_directory(dir.file("s")));
  EXPECT_TRUE(treeOf(dir.file("s")).empty());
}

}  // namespace
