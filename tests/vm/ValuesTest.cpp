// Value operations for every type code: initialise, finalise, copy (including onto itself),
// dynamic array lengths, private pointer copies, kept array blocks and constants.
#include <gtest/gtest.h>

#include <new>

#include "VmTestUtil.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Values.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace {

using test::assembled;

// The types the tests use, loaded from a container so they are built as the loader builds them.
class ValueOps : public testing::Test {
protected:
  void SetUp() override {
    // The tests name types by number, and later types are built from earlier ones by number too:
    // type 8 is a record of U8, AnsiString and Variant, and type 12 an array of those records.
    // Inserting a line in the middle would shift both.
    ASSERT_TRUE(exec_.LoadContainer(assembled(R"(
type 0 U8
type 1 S32
type 2 AnsiString
type 3 UnicodeString
type 4 WideString
type 5 Variant
type 6 Interface 00000000000000000000000000000000
type 7 Array 2
type 8 Record 0 2 5
type 9 StaticArray 2 3 1
type 10 Pointer
type 11 Record 10
type 12 Array 8
type 13 Set 20
type 14 ProcPtr "\x00"
type 15 StaticArray 0 0 0
type 16 StaticArray 15 536870911 0
type 17 Array 1
type 18 PChar
type 19 Double
type 20 Currency
)")));
    // Counted after loading, so that just the blocks a test leaves behind make a difference in
    // TearDown.
    baseline_ = liveValueBlocks();
  }
  void TearDown() override {
    // Finalises the test's values while exec_ and its types still exist; after that the number of
    // live blocks must be back where it began.
    owned_.clear();
    EXPECT_EQ(liveValueBlocks(), baseline_) << "value blocks leaked";
  }

  const TPSTypeRec* t(size_t i) { return exec_.TypeAt(i); }

  // An initialised value of type i, finalised at the end of the test.
  uint8_t* value(size_t i) {
    // The vector holds pointers to Owned, and the value itself lies in a separate allocation, so
    // addresses returned earlier stay good as the vector grows.
    owned_.push_back(std::make_unique<Owned>(t(i)));
    return owned_.back()->data;
  }

  // Ties a value's lifetime to the fixture: initialised on construction, finalised and freed on
  // destruction. Copying one would free the same value twice, so they are held through unique_ptr.
  struct Owned {
    explicit Owned(const TPSTypeRec* type) : type(type), data(static_cast<uint8_t*>(allocValue(type))) {}
    ~Owned() { freeValue(data, type); }
    const TPSTypeRec* type;
    uint8_t* data;
  };

  TPSExec exec_;
  int64_t baseline_ = 0;
  std::vector<std::unique_ptr<Owned>> owned_;
};

TEST_F(ValueOps, StringsAreSharedAndFreedWithTheLastReference) {
  uint8_t* a = value(2);
  uint8_t* b = value(2);
  setAnsi(a, "shared text");
  // The destination comes first: b receives a's value.
  ASSERT_TRUE(copyValues(b, a, t(2)));
  EXPECT_EQ(stringRef<char>(a), stringRef<char>(b));
  // Both variables refer to one block, so no characters were copied.
  EXPECT_EQ(stringRef<char>(a)->RefCount, 2);
  finalizeValue(a, t(2));
  // Finalising leaves nil behind. That matters here because the fixture finalises this value again
  // at the end of the test.
  EXPECT_EQ(load<void*>(a), nullptr);
  EXPECT_EQ(ansiView(b), "shared text");
  EXPECT_EQ(stringRef<char>(b)->RefCount, 1);
}

// Each value holds the sole reference that its variable owns. A copy that released the destination
// before taking hold of the source would free the very value it is about to copy.
TEST_F(ValueOps, CopyOntoItselfKeepsEveryCountedValue) {
  test::CountedInterface obj;
  uint8_t* s = value(2);
  uint8_t* u = value(3);
  uint8_t* w = value(4);
  uint8_t* v = value(5);
  uint8_t* i = value(6);
  uint8_t* arr = value(7);
  setAnsi(s, "only reference");
  setUnicode(u, u"unicode");
  setUnicode(w, u"wide");
  variantSetAnsi(v, "in a variant");
  // The raw store below does not count, so the reference the variable will own is added by hand.
  // The object's count is now 2.
  obj.AddRef();
  store<ScriptInterface*>(i, &obj);
  setArrayLength(arr, t(7), 2);
  setAnsi(load<ArrayBlock*>(arr)->data(), "element");
  // The number beside each variable is its type's index, which also labels a failure.
  for (auto [p, type] : {std::pair{s, 2}, {u, 3}, {w, 4}, {v, 5}, {i, 6}, {arr, 7}})
    ASSERT_TRUE(copyValues(p, p, t(type))) << type;
  EXPECT_EQ(ansiView(s), "only reference");
  EXPECT_EQ(stringRef<char>(s)->RefCount, 1);
  EXPECT_EQ(unicodeView(u), u"unicode");
  EXPECT_EQ(unicodeView(w), u"wide");
  EXPECT_EQ(variantToAnsi(v), "in a variant");
  // Still the object's own reference and the variable's: the copy onto itself neither lost nor
  // added one.
  EXPECT_EQ(obj.refs, 2);
  EXPECT_EQ(ansiView(load<ArrayBlock*>(arr)->data()), "element");
  EXPECT_EQ(load<ArrayBlock*>(arr)->RefCount, 1);
  // Releases the values early, while obj is still alive, to see that the variable gives back its
  // reference.
  owned_.clear();
  EXPECT_EQ(obj.refs, 1);
}

TEST_F(ValueOps, WideStringsAreCopiedNotShared) {
  uint8_t* a = value(4);
  uint8_t* b = value(4);
  setUnicode(a, u"wide");
  ASSERT_TRUE(copyValues(b, a, t(4)));
  // Unlike AnsiString in the test above, a WideString copy gets a block of its own.
  EXPECT_NE(stringRef<char16_t>(a), stringRef<char16_t>(b));
  EXPECT_EQ(unicodeView(b), u"wide");
}

TEST_F(ValueOps, MakeUniqueCopiesASharedString) {
  uint8_t* a = value(2);
  uint8_t* b = value(2);
  setAnsi(a, "abc");
  copyValues(b, a, t(2));
  // b shares its block with a, so it must move to a private one before its characters may be
  // changed in place.
  char* chars = makeUniqueAnsi(b);
  chars[0] = 'X';
  EXPECT_EQ(ansiView(a), "abc");
  EXPECT_EQ(ansiView(b), "Xbc");
  EXPECT_EQ(makeUniqueAnsi(b), chars);  // already unique: written in place
}

TEST_F(ValueOps, RecordsAndStaticArraysCopyDeeply) {
  uint8_t* r1 = value(8);  // {U8, AnsiString, Variant}
  uint8_t* r2 = value(8);
  // The cast relies on type 8 being a record. Fields are reached through FieldOffsets, so the test
  // does not depend on how they are laid out.
  const auto* rec = static_cast<const TPSTypeRec_Record*>(t(8));
  r1[0] = 7;
  setAnsi(r1 + rec->FieldOffsets[1], "field");
  variantSetOrdinal(r1 + rec->FieldOffsets[2], varInteger, 99);
  ASSERT_TRUE(copyValues(r2, r1, t(8)));
  EXPECT_EQ(r2[0], 7);
  EXPECT_EQ(ansiView(r2 + rec->FieldOffsets[1]), "field");
  // The string inside the record is shared and counted just like a string variable; a plain copy
  // of the bytes would have left the count at 1.
  EXPECT_EQ(stringRef<char>(r2 + rec->FieldOffsets[1])->RefCount, 2);
  EXPECT_EQ(variantToInt64(r2 + rec->FieldOffsets[2]), 99);

  uint8_t* s1 = value(9);  // 3 strings
  uint8_t* s2 = value(9);
  // Each element is an 8-byte string reference, so element k starts at byte 8 * k; the three hold
  // "a", "b" and "c".
  for (int k = 0; k < 3; ++k) setAnsi(s1 + 8 * k, std::string(1, char('a' + k)));
  ASSERT_TRUE(copyValues(s2, s1, t(9)));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ansiView(s2 + 8 * k), std::string(1, char('a' + k)));
}

TEST_F(ValueOps, RecordWithVariantFieldReleasesItOnFinalisation) {
  test::CountedInterface obj;
  uint8_t* r = value(8);
  const auto* rec = static_cast<const TPSTypeRec_Record*>(t(8));
  variantSetInterface(r + rec->FieldOffsets[2], &obj, true);
  // One reference is the object's own, the other was added for the variant by the call above.
  EXPECT_EQ(obj.refs, 2);
  finalizeValue(r, t(8));
  EXPECT_EQ(obj.refs, 1);
  // The finalised field is a valid empty variant, so the record can be filled again, as the next
  // line does.
  EXPECT_EQ(variantType(r + rec->FieldOffsets[2]), varEmpty);
  variantSetAnsi(r + rec->FieldOffsets[2], "released by the record");  // checked by TearDown
}

TEST_F(ValueOps, SetLengthOfASharedArrayLeavesTheOtherUnchanged) {
  uint8_t* a = value(7);
  uint8_t* b = value(7);
  setArrayLength(a, t(7), 3);
  // Element 1: the strings are 8 bytes apart.
  setAnsi(load<ArrayBlock*>(a)->data() + 8, "kept");
  copyValues(b, a, t(7));
  EXPECT_EQ(load<ArrayBlock*>(a), load<ArrayBlock*>(b));
  // The block is shared, so the new length goes to a copy made for b, while a keeps the old block
  // and its three elements.
  setArrayLength(b, t(7), 5);
  EXPECT_EQ(arrayLength(a, t(7)), 3);
  EXPECT_EQ(arrayLength(b, t(7)), 5);
  EXPECT_NE(load<ArrayBlock*>(a), load<ArrayBlock*>(b));
  EXPECT_EQ(ansiView(load<ArrayBlock*>(a)->data() + 8), "kept");
  EXPECT_EQ(ansiView(load<ArrayBlock*>(b)->data() + 8), "kept");
  // Element 4, at byte 32, is one of the two added by growing from 3 to 5 and must start as an
  // empty string.
  EXPECT_EQ(ansiView(load<ArrayBlock*>(b)->data() + 32), "");
  setArrayLength(a, t(7), 1);  // shrink the other one too: b keeps its five
  EXPECT_EQ(arrayLength(b, t(7)), 5);
}

TEST_F(ValueOps, SetLengthInPlaceInitialisesAndFinalises) {
  uint8_t* a = value(17);  // array of S32
  setArrayLength(a, t(17), 2);
  store<int32_t>(load<ArrayBlock*>(a)->data() + 4, 5);
  setArrayLength(a, t(17), 4);
  // Loaded again after the resize, since growing may put the elements in another block.
  const ArrayBlock* b = load<ArrayBlock*>(a);
  // The block stores the highest index, not the length: 4 elements give 3.
  EXPECT_EQ(b->HighIndex, 3);
  EXPECT_EQ(load<int32_t>(b->data() + 4), 5);
  // Element 3, at byte 12, came with the growth and must read as zero.
  EXPECT_EQ(load<int32_t>(b->data() + 12), 0);
  // A negative length acts like zero: the block is released and the variable becomes nil.
  setArrayLength(a, t(17), -7);
  EXPECT_EQ(load<ArrayBlock*>(a), nullptr);
  EXPECT_EQ(arrayLength(a, t(17)), 0);

  uint8_t* s = value(7);  // strings: shrinking frees the surplus
  setArrayLength(s, t(7), 3);
  for (int k = 0; k < 3; ++k) setAnsi(load<ArrayBlock*>(s)->data() + 8 * k, "x");
  // Two of the three strings fall away. If they were not finalised, TearDown would find their
  // blocks.
  setArrayLength(s, t(7), 1);
  EXPECT_EQ(arrayLength(s, t(7)), 1);
}

TEST_F(ValueOps, SetLengthRefusesNonArraysAndHugeLengths) {
  uint8_t* n = value(1);
  EXPECT_THROW(setArrayLength(n, t(1), 3), ValueError);
  try {
    arrayLength(n, t(1));
    // Reached just when arrayLength returns normally, which would be the failure here.
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Invalid array");
  }
  uint8_t* a = value(17);
  setArrayLength(a, t(17), 2);
  ArrayBlock* before = load<ArrayBlock*>(a);
  // Neither length fits, and the refusal must come before the existing array is touched: the
  // checks below want the same block with its two elements.
  EXPECT_THROW(setArrayLength(a, t(17), int64_t(1) << 40), std::bad_alloc);
  EXPECT_THROW(setArrayLength(a, t(17), 0x7FFFFFFF), std::bad_alloc);  // 8 GiB of S32
  EXPECT_EQ(load<ArrayBlock*>(a), before);
  EXPECT_EQ(arrayLength(a, t(17)), 2);
}

TEST_F(ValueOps, PointerIntoAnArrayKeepsTheBlockAlive) {
  uint8_t* a = value(7);
  uint8_t* p = value(10);
  setArrayLength(a, t(7), 3);
  ArrayBlock* block = load<ArrayBlock*>(a);
  setAnsi(block->data() + 8, "element one");
  // The last argument makes the pointer hold a reference to the block it points into, so the count
  // becomes 2: the array variable and the pointer.
  pointerSetView(p, block->data() + 8, t(2), block);
  EXPECT_EQ(block->RefCount, 2);
  // What `a[1] := F()` does when F resizes `a`: the array moves on, the pointer still works.
  setArrayLength(a, t(7), 100);
  // With two references the block counts as shared, so the resize gave the array a new one. The
  // old block now lives through the pointer alone.
  EXPECT_NE(load<ArrayBlock*>(a), block);
  const auto view = load<PointerValue>(p);
  EXPECT_EQ(ansiView(view.Data), "element one");
  setAnsi(view.Data, "written late");
  // The late write went to the old block; the array's own copy of the element is unaffected.
  EXPECT_EQ(ansiView(load<ArrayBlock*>(a)->data() + 8), "element one");
  // Copying the pointer keeps one more reference; finalising both releases the old block.
  uint8_t* q = value(10);
  copyValues(q, p, t(10));
  // The two references are now p and q, since the array left this block when it was resized.
  EXPECT_EQ(block->RefCount, 2);
  finalizeValue(p, t(10));
  EXPECT_EQ(block->RefCount, 1);
}

TEST_F(ValueOps, OwningPointersCopyTheirValue) {
  uint8_t* s = value(2);
  uint8_t* p = value(10);
  uint8_t* q = value(10);
  setAnsi(s, "original");
  // Unlike a view, this gives the pointer a private copy of the string variable, marks it as owned
  // in Keep and leaves it to the pointer to free.
  ASSERT_TRUE(pointerSetCopy(p, s, t(2)));
  const auto pv = load<PointerValue>(p);
  EXPECT_EQ(pv.Keep, kPointerOwnsCopy);
  EXPECT_NE(pv.Data, s);
  EXPECT_EQ(ansiView(pv.Data), "original");
  ASSERT_TRUE(copyValues(q, p, t(10)));
  const auto qv = load<PointerValue>(q);
  EXPECT_EQ(qv.Keep, kPointerOwnsCopy);
  EXPECT_NE(qv.Data, pv.Data);  // a fresh private copy
  EXPECT_EQ(ansiView(qv.Data), "original");
  // Onto itself: the copy is made before the old one is freed.
  ASSERT_TRUE(copyValues(p, p, t(10)));
  // Loaded afresh, because copying onto itself replaces the owned value and the address in pv is
  // no longer good.
  EXPECT_EQ(ansiView(load<PointerValue>(p).Data), "original");
  // A plain view copied over an owning pointer frees the owned copy.
  uint8_t* view = value(10);
  pointerSetView(view, s, t(2));
  ASSERT_TRUE(copyValues(p, view, t(10)));
  EXPECT_EQ(load<PointerValue>(p).Data, s);
  // Keep is zero for a plain view: the pointer neither owns s nor holds a block for it.
  EXPECT_EQ(load<PointerValue>(p).Keep, 0u);
  // A nil source gives nil.
  uint8_t* nil = value(10);
  // q still owns its copy from above, so taking over nil must also free that copy; TearDown would
  // notice otherwise.
  ASSERT_TRUE(copyValues(q, nil, t(10)));
  EXPECT_EQ(load<PointerValue>(q).Data, nullptr);
}

TEST_F(ValueOps, CopiesOfUnsupportedCodesFail) {
  uint8_t buf[16] = {};
  // The type used for return addresses cannot be copied. This is reported by returning false, not
  // by an exception.
  EXPECT_FALSE(copyValues(buf, buf + 0, exec_.ReturnAddressType()));
  uint8_t* p = value(10);
  EXPECT_FALSE(pointerSetCopy(p, buf, exec_.ReturnAddressType()));
  // After the refusal the pointer is still nil and does not own a half-made value.
  EXPECT_EQ(load<PointerValue>(p).Data, nullptr);
}

TEST_F(ValueOps, ZeroSizeElementsCostNothing) {
  // 0x1FFFFFFF elements of an empty static array: nothing to initialise, copy or finalise.
  EXPECT_EQ(t(16)->Size, 0u);
  // A loop over the elements, even one doing nothing in its body, would run over 500 million times
  // in each of the operations below.
  uint8_t* a = value(16);
  uint8_t* b = value(16);
  EXPECT_TRUE(copyValues(b, a, t(16)));
  finalizeValue(a, t(16));
}

TEST_F(ValueOps, LongChainsOfOwnedCopiesReleaseWithoutDeepRecursion) {
  // rec = {Pointer}; each record's pointer owns the next record: a chain far deeper than the
  // native stack could follow recursively.
  const TPSTypeRec* rec = t(11);
  void* next = nullptr;
  for (int i = 0; i < 200000; ++i) {
    void* r = newOwnedValue(rec);
    // The first record's pointer stays nil and ends the chain; each later record owns the one made
    // before it.
    if (next != nullptr) store(r, PointerValue{next, rec, kPointerOwnsCopy});
    next = r;
  }
  uint8_t* head = value(10);
  store(head, PointerValue{next, rec, kPointerOwnsCopy});
  // Frees the outermost record and with it, one after another, the 200000 records of the chain. A
  // release that called itself for each link would exhaust the native stack here.
  finalizeValue(head, t(10));
}

TEST_F(ValueOps, CopyingTooDeepIsOutOfMemoryAndLeavesTheDestination) {
  const TPSTypeRec* rec = t(11);
  void* next = nullptr;
  // As many records as the copy depth allows, and head adds one more pointer on top, which takes
  // the copy past the limit.
  for (uint32_t i = 0; i < kMaxCopyDepth; ++i) {
    void* r = newOwnedValue(rec);
    if (next != nullptr) store(r, PointerValue{next, rec, kPointerOwnsCopy});
    next = r;
  }
  uint8_t* head = value(10);
  store(head, PointerValue{next, rec, kPointerOwnsCopy});
  uint8_t* dest = value(10);
  // Copying does recurse, so it stops at a fixed depth and reports it as lack of memory. The
  // destination stays nil, and TearDown checks that the partly built copies were freed.
  EXPECT_THROW(copyValues(dest, head, t(10)), std::bad_alloc);
  EXPECT_EQ(load<PointerValue>(dest).Data, nullptr);
}

TEST_F(ValueOps, ProcPtrAndSetsCopyBitwise) {
  uint8_t* a = value(14);
  uint8_t* b = value(14);
  int object = 0;
  // The address is made up and is not called: the test just compares the bits after the copy.
  store(a, ProcPtrValue{0, &object, reinterpret_cast<void*>(0x1234)});
  copyValues(b, a, t(14));
  const auto pp = load<ProcPtrValue>(b);
  EXPECT_EQ(pp.Object, &object);
  EXPECT_EQ(pp.Code, reinterpret_cast<void*>(0x1234));
  uint8_t* s1 = value(13);
  uint8_t* s2 = value(13);
  // Sets bits 16 to 19, the last four of the 20 elements, in the set's third byte.
  s1[2] = 0x0F;
  copyValues(s2, s1, t(13));
  EXPECT_EQ(s2[2], 0x0F);
  // 20 bits rounded up to whole bytes: 3.
  EXPECT_EQ(t(13)->Size, 3u);
}

TEST_F(ValueOps, ArraysOfRecordsFinaliseTheirElements) {
  uint8_t* a = value(12);  // array of {U8, AnsiString, Variant}
  setArrayLength(a, t(12), 4);
  const auto* rec = static_cast<const TPSTypeRec_Record*>(t(8));
  ArrayBlock* b = load<ArrayBlock*>(a);
  for (int k = 0; k < 4; ++k) {
    // Record k begins at k * Size and the field's offset is added to that. Each record holds two
    // counted values, a string and a variant with a string.
    setAnsi(b->data() + k * rec->Size + rec->FieldOffsets[1], "s");
    variantSetAnsi(b->data() + k * rec->Size + rec->FieldOffsets[2], "v");
  }
  uint8_t* c = value(12);
  copyValues(c, a, t(12));
  setArrayLength(c, t(12), 2);  // shared: a copy of two records
  // The four records of a must survive c's shorter copy. Both arrays are finalised in TearDown,
  // where a string released twice or left over would upset the count.
  EXPECT_EQ(arrayLength(a, t(12)), 4);
}

// One constant to decode: the number of its type, its bytes, whether it belongs to an attribute,
// and the status expected.
struct ConstCase {
  size_t type;
  std::string encoded;
  bool forAttribute;
  DecodeStatus status;
};

// Strings begin with a four-byte length, low byte first, that counts characters: for type 3 a
// length of 1 is followed by two bytes. A length of 3 with two characters left is Truncated.
// Currency decodes for attributes alone, and records have no encoding. The byte strings are given
// with explicit sizes because they contain zero bytes, which would end them early.
TEST_F(ValueOps, DecodeConstantsOfEveryEncoding) {
  // Receives the text of a PChar constant, which needs storage outside the value itself. The last
  // check passes null instead and gets NoEncoding for the same type.
  std::string pchar;
  const ConstCase cases[] = {
      {1, std::string("\xfe\xff\xff\xff", 4), false, DecodeStatus::Ok},
      {1, std::string("\xfe\xff", 2), false, DecodeStatus::Truncated},
      {2, std::string("\x02\x00\x00\x00hi", 6), false, DecodeStatus::Ok},
      {2, std::string("\x03\x00\x00\x00hi", 6), false, DecodeStatus::Truncated},
      {3, std::string("\x01\x00\x00\x00\xe9\x00", 6), false, DecodeStatus::Ok},
      {13, std::string("\x01\x02\x03", 3), false, DecodeStatus::Ok},
      {14, std::string("\x05\x00\x00\x00", 4), false, DecodeStatus::Ok},
      {19, std::string("\x00\x00\x00\x00\x00\x00\xf8\x3f", 8), false, DecodeStatus::Ok},
      {20, std::string(8, '\x01'), false, DecodeStatus::NoEncoding},
      {20, std::string(8, '\x01'), true, DecodeStatus::Ok},
      {8, std::string(8, '\x01'), false, DecodeStatus::NoEncoding},
      {18, std::string("\x02\x00\x00\x00pc", 6), false, DecodeStatus::Ok},
  };
  for (const ConstCase& c : cases) {
    SCOPED_TRACE(c.type);
    uint8_t* v = value(c.type);
    size_t consumed = 0;
    const auto bytes = test::bytesOf(c.encoded);
    EXPECT_EQ(decodeConstant(t(c.type), c.forAttribute, bytes, v, consumed, &pchar), c.status);
    if (c.status == DecodeStatus::Ok) {
      // Constants may be followed by other data, so the decoder must report how many bytes it
      // used; here that is the whole input.
      EXPECT_EQ(consumed, c.encoded.size());
    }
  }
  uint8_t* s = value(2);
  size_t consumed = 0;
  decodeConstant(t(2), false, test::bytesOf(std::string("\x02\x00\x00\x00hi", 6)), s, consumed, nullptr);
  EXPECT_EQ(ansiView(s), "hi");
  uint8_t* d = value(19);
  // The eight bytes are a Double with its low byte first: 3FF8000000000000 in hexadecimal, which
  // is 1.5.
  decodeConstant(t(19), false, test::bytesOf(std::string("\x00\x00\x00\x00\x00\x00\xf8\x3f", 8)), d,
                 consumed, nullptr);
  EXPECT_EQ(load<double>(d), 1.5);
  uint8_t* pc = value(18);
  EXPECT_EQ(decodeConstant(t(18), false, test::bytesOf(std::string("\x01\x00\x00\x00p", 5)), pc,
                           consumed, nullptr),
            DecodeStatus::NoEncoding);
}

}  // namespace
}  // namespace ostrel::vm
