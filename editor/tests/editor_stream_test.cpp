/* Editor streams: the encodings byte for byte, the reader's checks and
   boundaries, the string sources and sinks, the class tables and the
   editor-data chains. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/buffer_stream.h"
#include "editor/editor_stream.h"
#include "editor/image_snip.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/style_list_stream.h"
#include "editor/tests/editor_test_util.h"
#include "editor/snip_class_list.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/text_snip.h"
#include "gc.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Each test writes with Writer, takes the bytes with Written and reads them back through Reader.
// Both helpers keep the last sink and source in the fixture, so Written refers to the latest
// Writer.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nyEditorLibraryInit();
    stand_in::reported_errors().clear();
  }
  // The byte order is a setting of the whole process. Restoring it here covers a test that ends
  // early after switching it.
  void TearDown() override { nySetEditorStreamBigEndian(true); }

  nyEditorStreamOut *Writer()
  {
    sink = new nyEditorStreamOutStringBase();
    return new nyEditorStreamOut(sink);
  }
  Bytes Written()
  {
    long n = 0;
    char *b = sink->GetString(&n);
    return Bytes(b, b + n);
  }
  /* A reader over a copy of the bytes kept in collector memory. */
  nyEditorStreamIn *Reader(const Bytes &b, const char *version = "03")
  {
    // The extra byte keeps the allocation from being empty when there are no bytes; it is not part
    // of the length given to the source.
    char *copy = static_cast<char *>(GC_alloc_ptrfree(b.size() + 1));
    for (size_t i = 0; i < b.size(); i++) copy[i] = static_cast<char>(b[i]);
    source = new nyEditorStreamInStringBase(copy, static_cast<long>(b.size()));
    nyEditorStreamIn *in = new nyEditorStreamIn(source);
    // Format and version are set by hand because these streams carry no file header. The version
    // decides how some values are read, such as the byte order of fixed integers.
    strcpy(in->read_format, "01");
    strcpy(in->read_version, version);
    return in;
  }

  nyEditorStreamOutStringBase *sink = nullptr;
  nyEditorStreamInStringBase *source = nullptr;
};

const char *const overread = "Overread caused by file corruption or unknown internal error.\n";

// Each value must give exactly these bytes and read back as itself. The sizes change at the edges
// tested: one byte up to 127, two up to 8191, five from 8192, with a two-byte form for small
// negatives.
TEST_F(StreamTest, CompactNumbersEncodeAndDecode)
{
  struct Case {
    long value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x80}},
      {8191, {0x9F, 0xFF}},
      {8192, {0xC0, 0x00, 0x00, 0x20, 0x00}},
      {-1, {0xC1, 0xFF}},
      {-127, {0xC1, 0x81}},
      {-128, {0xC0, 0xFF, 0xFF, 0xFF, 0x80}},
      {2147483647, {0xC0, 0x7F, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    Writer()->Put(c.value);
    EXPECT_EQ(Written(), c.bytes);
    // The 99 is a value no case uses, so a read that did nothing would show.
    long back = 99;
    nyEditorStreamIn *in = Reader(c.bytes)->Get(&back);
    EXPECT_EQ(back, c.value);
    EXPECT_TRUE(in->IsOk());
  }
  // Forms the reader accepts although the writer chose others for the same values above: 8192 in
  // two bytes, and -128 in two or three instead of five.
  struct Decode {
    Bytes bytes;
    long value;
  } decodes[] = {{{0xA0, 0x00}, 8192}, {{0xC2, 0xFF, 0x80}, -128}, {{0xC1, 0x80}, -128}};
  for (const Decode &d : decodes) {
    long v = 0;
    Reader(d.bytes)->Get(&v);
    EXPECT_EQ(v, d.value);
  }
  short s = 0;
  // The stored number is 65541, or 0x10005. Its low 16 bits are 5.
  Reader({0xC0, 0x00, 0x01, 0x00, 0x05})->Get(&s);
  EXPECT_EQ(s, 5) << "a 16-bit read keeps the low bits";
}

TEST_F(StreamTest, StringsAndFixedIntegers)
{
  Writer()->Put("abc");
  // A plain string is written with its terminator, so the count is 4 for "abc". With an explicit
  // count, as below, just that many bytes follow.
  EXPECT_EQ(Written(), (Bytes{0x04, 'a', 'b', 'c', 0x00}));
  Writer()->Put(3L, "abc");
  EXPECT_EQ(Written(), (Bytes{0x03, 'a', 'b', 'c'}));

  Writer()->PutFixed(1);
  EXPECT_EQ(Written(), (Bytes{0, 0, 0, 1}));
  long v = 0;
  Reader({1, 0, 0, 0}, "01")->GetFixed(&v);
  EXPECT_EQ(v, 1) << "version 01 is read least significant byte first";
  Reader({1, 0, 0, 0}, "03")->GetFixed(&v);
  // The same four bytes read most significant first give 1 times 2 to the 24th.
  EXPECT_EQ(v, 16777216);

  nySetEditorStreamBigEndian(false);
  Writer()->PutFixed(1)->Put(1.5);
  Bytes b = Written();
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{1, 0, 0, 0}));
  double d = 0;
  // Both sides follow the switched order, for the fixed integer as well as for the double, so the
  // values survive the trip.
  Reader(b)->GetFixed(&v)->Get(&d);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(d, 1.5);
  nySetEditorStreamBigEndian(true);

  Writer()->Put(-2.25)->Put(0.1f)->PutFixed(-7);
  float f = 0;
  nyEditorStreamIn *in = Reader(Written())->Get(&d)->Get(&f)->GetFixed(&v);
  EXPECT_EQ(d, -2.25);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(v, -7);
  EXPECT_TRUE(in->IsOk());
}

TEST_F(StreamTest, BoundariesStopReadsThatLeaveTheRecord)
{
  // A read that starts a byte before the boundary is allowed.
  nyEditorStreamIn *in = Reader({1, 2, 3});
  long v = 0;
  in->SetBoundary(2);
  // The two reads start at 0 and 1, both below the boundary of 2. The third would start at 2 and
  // is refused, although a byte is there.
  in->Get(&v)->Get(&v);
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(in->IsOk());
  // One that starts at it is an overread, and the stream stays bad.
  in->Get(&v);
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(in->IsOk());
  // Removing the boundary does not mend the stream: the next read still gives 0, and the error is
  // reported once, not again for each later read.
  in->RemoveBoundary();
  in->Get(&v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(stand_in::reported_errors(), overread);

  // A fixed integer that would end past the boundary is refused whole.
  stand_in::reported_errors().clear();
  in = Reader({0, 0, 0, 9, 0});
  // Four bytes from 0 would end at 4, past the boundary of 3. Nothing is read in part and the
  // value becomes 0.
  in->SetBoundary(3);
  in->GetFixed(&v);
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(in->IsOk());
  EXPECT_EQ(stand_in::reported_errors(), overread);

  // Skip and JumpTo stay within the record and the source.
  for (int mode = 0; mode < 3; mode++) {
    in = Reader({1, 2, 3, 4, 5});
    // Three ways to leave the record: forward past its end by distance, forward by position, and
    // backward before its start. The position has to stay at 0 in each case.
    in->SetBoundary(3);
    if (mode == 0) in->Skip(4);
    if (mode == 1) in->JumpTo(4);
    if (mode == 2) in->Skip(-1);
    EXPECT_FALSE(in->IsOk()) << mode;
    EXPECT_EQ(in->Tell(), 0) << mode;
  }
  in = Reader({1, 2, 3, 4, 5});
  in->Skip(2);
  // Jumping exactly to the end of the source is allowed; only a move beyond it is an error.
  in->JumpTo(5);
  EXPECT_TRUE(in->IsOk());
  in->RemoveBoundary();  // on an empty stack: nothing
  EXPECT_TRUE(in->IsOk());
}

TEST_F(StreamTest, StringReadsKeepWhatFitsAndRefuseAbsurdCounts)
{
  Writer()->Put(10L, "0123456789")->Put(9L);
  char buffer[8] = {};
  long kept = -1, after = 0;
  // The buffer takes 4 of the 10 bytes and the other 6 are skipped, so the following number is
  // read from its own place.
  nyEditorStreamIn *in = Reader(Written())->GetIntoBuffer(&kept, buffer, 4)->Get(&after);
  EXPECT_EQ(kept, 4) << "the count kept, not the stored one";
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(after, 9) << "the rest was skipped";
  EXPECT_TRUE(in->IsOk());

  Writer()->Put("hello");
  long n = 0;
  char *s = Reader(Written())->GetString(&n);
  ASSERT_NE(s, nullptr);
  // The count includes the terminator that Put wrote with the string.
  EXPECT_EQ(n, 6);
  EXPECT_STREQ(s, "hello");

  // Counts beyond the bytes left fail before anything is allocated.
  for (Bytes b : {Bytes{0xC0, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}, Bytes{0x05, 'a', 'b'},
                  Bytes{0xC1, 0xFF, 'a'}}) {
    // The counts are 2147483647, then 5 with two bytes left, then -1. Checking them against the
    // bytes left stops a damaged file from causing a huge allocation.
    stand_in::reported_errors().clear();
    in = Reader(b);
    // Starting at 7 shows that the failed read sets the length to 0.
    n = 7;
    EXPECT_EQ(in->GetString(&n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(in->IsOk());
    EXPECT_EQ(stand_in::reported_errors(), overread);
    in = Reader(b)->GetIntoBuffer(&kept, buffer, 4);
    EXPECT_EQ(kept, 0);
    EXPECT_FALSE(in->IsOk());
  }

  // Inside a record the count is bounded by the record.
  in = Reader({0x03, 'a', 'b', 'c', 0});
  // The source has enough bytes, but the count byte and three characters end at 4 and the record
  // ends at 3.
  in->SetBoundary(3);
  EXPECT_EQ(in->GetString(&n), nullptr);
  EXPECT_FALSE(in->IsOk());
}

TEST_F(StreamTest, StringSourcesAndSinks)
{
  char bytes[] = "abcdef";
  nyEditorStreamInStringBase src(bytes, 6);
  char out[8] = {};
  src.Seek(4);
  // From 4, two of the six bytes are left. They are copied, but the short read marks the source
  // bad.
  EXPECT_EQ(src.Read(out, 5), 2) << "copies what is left";
  EXPECT_EQ(std::string(out, 2), "ef");
  EXPECT_TRUE(src.Bad());
  src.Seek(-3);
  EXPECT_EQ(src.Tell(), 6) << "a negative seek is ignored";
  src.Seek(99);
  EXPECT_EQ(src.Tell(), 6);
  src.Skip(-10);
  // A skip back past the start stops at 0.
  EXPECT_EQ(src.Tell(), 0);

  nyEditorStreamOutStringBase *sink = new nyEditorStreamOutStringBase();
  sink->Write("0123456789", 10);
  // Writing inside the existing bytes replaces them: positions 2 to 5 change and the length stays
  // at 10.
  sink->Seek(2);
  sink->Write("abcd", 4);
  sink->Seek(10);
  long n = 0;
  char *s = sink->GetString(&n);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(std::string(s, n), "01abcd6789");

  nyEditorStreamOutStringBase *grow = new nyEditorStreamOutStringBase();
  std::string fifty(50, 'x');
  grow->Write(fifty.data(), 50);
  grow->Seek(48);
  // This write overlaps the last two bytes and runs past the end: 48 + 10 makes the length 58, and
  // the buffer grows to 110 to hold it.
  grow->Write("0123456789", 10);
  EXPECT_EQ(grow->capacity, 110);
  EXPECT_EQ(grow->length, 58);
  EXPECT_EQ(std::string(grow->GetString(&n) + 46, 12), "xx0123456789");
}

// The tables match classes by name. A file's table may name classes or versions this program
// lacks, and the complaint comes when such an entry is looked up, not when the table is read.
TEST_F(StreamTest, ClassTablesAndLookups)
{
  nySnipClassList *snips = nyMakeTheSnipClassList();
  EXPECT_EQ(snips->Nth(0), the_text_snip_class);
  EXPECT_EQ(snips->Nth(1), the_tab_snip_class);
  EXPECT_EQ(snips->FindPosition(the_tab_snip_class), 1);
  nyTextSnipClass *other = new nyTextSnipClass();
  // Not found is -1 in the snip class list but 0 in the data class list, whose positions start at
  // 1.
  EXPECT_EQ(snips->FindPosition(other), -1);
  int before = snips->Number();
  snips->Add(other);  // a second "nytext"
  // A second class with a known name is not added, so a lookup still finds the first.
  EXPECT_EQ(snips->Number(), before);
  EXPECT_EQ(snips->Find("nytext"), the_text_snip_class);

  nyBufferDataClassList *datas = nyMakeTheBufferDataClassList();
  EXPECT_EQ(datas->FindPosition(the_location_data_class), 1);
  EXPECT_EQ(datas->FindPosition(new nyLocationBufferDataClass()), 0);

  // A table naming a class we lack and a too-new version of ours.
  nyEditorStreamOut *out = Writer();
  // A count of three, then for each snip class its name, its version and one more number. The data
  // classes follow with a count and bare names.
  out->Put(3L)->Put("nytext")->Put(2L)->Put(1L)->Put("nytab")->Put(1L)->Put(1L);
  out->Put("strange")->Put(1L)->Put(0L);
  out->Put(1L)->Put("nyloc");
  nyEditorStreamIn *in = Reader(Written());
  ASSERT_TRUE(nyReadEditorGlobalHeader(in));
  EXPECT_EQ(stand_in::reported_errors(), "");
  // The class is still returned although the file's version 2 is too new; the version is reported
  // as unknown.
  EXPECT_EQ(in->snip_classes->FindByPosition(in, 0), the_text_snip_class);
  EXPECT_EQ(in->ReadingVersion(the_text_snip_class), 0);
  EXPECT_EQ(in->ReadingVersion(the_tab_snip_class), 1);
  // What class readers ask.
  EXPECT_EQ(the_text_snip_class->ReadingVersion(in), 0);
  EXPECT_EQ(the_tab_snip_class->ReadingVersion(in), 1);
  EXPECT_EQ(nyTheImageSnipClass()->ReadingVersion(in), 0) << "not in the table";
  EXPECT_EQ(in->snip_classes->FindByPosition(in, 2), nullptr);
  // The second lookup of the same missing class gives null again without a second message. The
  // text expected below has one line for each class.
  EXPECT_EQ(in->snip_classes->FindByPosition(in, 2), nullptr);
  EXPECT_EQ(in->snip_classes->FindByPosition(in, 0), the_text_snip_class);
  EXPECT_EQ(in->snip_classes->FindByPosition(in, -1), nullptr);
  EXPECT_EQ(stand_in::reported_errors(),
            "Unknown snip class or version: \"nytext\".\n"
            "Unknown snip class or version: \"strange\".\n");
  EXPECT_EQ(in->data_classes->FindByPosition(in, 1), the_location_data_class);
  EXPECT_EQ(in->data_classes->FindByPosition(in, 0), nullptr);

  // A 300-byte class name keeps its first 255 bytes for the lookup.
  std::string longname(300, 'q');
  out = Writer();
  out->Put(1L)->Put(longname.c_str())->Put(1L)->Put(0L)->Put(0L);
  stand_in::reported_errors().clear();
  in = Reader(Written());
  ASSERT_TRUE(nyReadEditorGlobalHeader(in));
  in->snip_classes->FindByPosition(in, 0);
  // The report shows only the first 100 characters of the name.
  EXPECT_EQ(stand_in::reported_errors(),
            "Unknown snip class or version: \"" + std::string(100, 'q') + "\".\n");
}

/* A data class whose items carry one number, not required. */
class NumberData;
class NumberDataClass : public nyBufferDataClass {
 public:
  NumberDataClass() { SetClassname("test-number"); }
  nyBufferData *Read(nyEditorStreamIn *in) override;
};
class NumberData : public nyBufferData {
 public:
  bool Write(nyEditorStreamOut *out) override
  {
    // The cast picks the overload for the compact number, which Read below takes back with a long.
    out->Put(static_cast<long>(value));
    return true;
  }
  int value = 0;
};
nyBufferData *NumberDataClass::Read(nyEditorStreamIn *in)
{
  NumberData *d = new NumberData();
  // The constructor does not set the class, so whoever makes an item must: Read here, and the test
  // for the item it writes.
  d->dataclass = this;
  long v = 0;
  in->Get(&v);
  d->value = static_cast<int>(v);
  return d;
}

TEST_F(StreamTest, DataChainsComeBackReversed)
{
  NumberDataClass *numbers = new NumberDataClass();
  nyBufferDataClassList *saved = get_the_editor_data_class_list();
  // The class is added before the header is written, because the header's table is what lets the
  // reader find it again.
  saved->Add(numbers);
  nyEditorStreamOut *out = Writer();
  nyWriteEditorGlobalHeader(out);
  nyLocationBufferData *loc = new nyLocationBufferData();
  loc->x = 3.5f, loc->y = -2;
  NumberData *num = new NumberData();
  num->dataclass = numbers;
  num->value = 300;
  loc->next = num;
  ASSERT_TRUE(nyWriteBufferDataList(out, loc));
  nyEditorStreamIn *in = Reader(Written());
  ASSERT_TRUE(nyReadEditorGlobalHeader(in));
  nyBufferData *chain = nyReadBufferDataList(in);
  // The reader puts each item it reads at the front. Written as location then number, the chain
  // comes back as number then location.
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->dataclass, numbers);
  EXPECT_EQ(static_cast<NumberData *>(chain)->value, 300);
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(static_cast<nyLocationBufferData *>(chain->next)->x, 3.5f);
  EXPECT_EQ(static_cast<nyLocationBufferData *>(chain->next)->y, -2.0f);
  EXPECT_EQ(chain->next->next, nullptr);
  EXPECT_TRUE(in->IsOk());
}

/* A snip class of the tests, not required: its records carry a length. */
class BlobClass : public nySnipClass {
 public:
  BlobClass()
  {
    SetClassname("test-blob");
    version = 1;
  }
  nySnip *Read(nyEditorStreamIn *in) override
  {
    // Reads a single number, whatever the record's length says, so the test can leave bytes over
    // on purpose.
    long v = 0;
    in->Get(&v);
    nySnip *s = new nySnip();
    s->snipclass = this;
    s->count = static_cast<int>(v);
    return s;
  }
};

TEST_F(StreamTest, SnipRecordsWithAndWithoutLengths)
{
  static BlobClass *blob = nullptr;
  if (!blob) {
    // The static pointer is made known to the collector before the class is stored in it. The null
    // check keeps a repeated run from making and adding a second class.
    GC_add_root(blob);
    blob = new BlobClass();
    get_the_snip_class_list()->Add(blob);
  }
  nyEditorStreamOut *out = Writer();
  ASSERT_TRUE(nyWriteEditorGlobalHeader(out));
  // Records name their class by its place in the table just written, so the place is asked of the
  // writer after the header.
  short blob_pos = static_cast<short>(out->SnipClassPosition(blob));
  out->PutFixed(0);                 // no header blocks
  out->Put(1L)->Put(1L);            // style list 1: the basic style alone
  out->PutFixed(0);                 // no class headers
  out->Put(5L);
  out->Put(0L)->Put(0L)->Put(3L)->Put(3L, "abc")->Put(0L);  // text, required: no length
  // The length of 6 covers three one-byte numbers and a string of a count and two characters. The
  // class reads one number of its own, so the string is left, skipped and reported as an
  // underread.
  out->Put(blob_pos)->PutFixed(6)->Put(0L)->Put(2L)->Put(0L)->Put(2L, "xx");  // 3 bytes left over
  out->Put(blob_pos)->PutFixed(0);                            // an empty record
  // No class stands at 40. The stored length lets the reader pass over the 4 bytes, and the text
  // record after it shows that it is in step again.
  out->Put(short(40))->PutFixed(4)->Put(3L, "???");          // a class not in the table
  out->Put(0L)->Put(0L)->Put(3L)->Put(2L, "de")->Put(0L);
  out->PutFixed(0);  // no footer blocks
  ASSERT_TRUE(out->IsOk());

  nyEditorStreamIn *in = Reader(Written());
  ASSERT_TRUE(nyReadEditorGlobalHeader(in));
  nyMediaEdit *e = new nyMediaEdit();
  nyMediaEditChecker(e).SetReadPosition(0);
  EXPECT_TRUE(e->ReadSnipsFromFile(in, false));
  EXPECT_TRUE(in->IsOk());
  // The two dots are the blob, whose stored count is 2. The empty record and the one of the
  // unknown class add nothing.
  EXPECT_EQ(text_of(e), "abc..de");
  EXPECT_EQ(stand_in::reported_errors(),
            "Warning: underread caused by file corruption or unknown internal error.\n");
}

TEST_F(StreamTest, StyleListRecords)
{
  // Written twice in one pass: the second time its number alone.
  nyStyleList *list = new nyStyleList();
  list->NewNamedStyle("Named", list->BasicStyle());
  nyEditorStreamOut *out = Writer();
  ASSERT_TRUE(nyWriteStyleListToStream(list, out));
  long first = out->Tell();
  ASSERT_TRUE(nyWriteStyleListToStream(list, out));
  // A list already written on this stream is named by its number alone, a single byte. This lets
  // several editors share one list in a file.
  EXPECT_EQ(out->Tell() - first, 1);
  EXPECT_EQ(Written()[first], 1);

  // Read back twice under one number: the same list, read once.
  nyEditorStreamIn *in = Reader(Written());
  nyStyleList *into = new nyStyleList();
  int number = 0;
  EXPECT_EQ(nyReadStyleListFromStream(into, in, false, &number), into);
  // The number is already known to the reader, so the new list passed in is not used and the first
  // one is returned.
  EXPECT_EQ(nyReadStyleListFromStream(new nyStyleList(), in, false, &number), into);
  EXPECT_EQ(number, 1);
  EXPECT_NE(into->FindNamedStyle("Named"), nullptr);
  EXPECT_EQ(nyStyleFromStreamIndex(into, in, 1, 1), into->FindNamedStyle("Named"));
  // An index beyond the list, or a list number not read so far, falls back to the basic style with
  // a message, so the text can still be shown.
  EXPECT_EQ(nyStyleFromStreamIndex(into, in, 5, 1), into->BasicStyle());
  EXPECT_EQ(nyStyleFromStreamIndex(into, in, 0, 2), into->BasicStyle());
  EXPECT_EQ(stand_in::reported_errors(),
            "Bad style index for snip.\nBad style list index for snip.\n");

  // A base index that is not below the style's own fails the read.
  stand_in::reported_errors().clear();
  // Style 1 names itself as its base. Bases must come earlier in the list, which rules out circles
  // while reading.
  Writer()->Put(1L)->Put(2L)->Put(1L)->Put("")->Put(1L)->Put(0L);
  in = Reader(Written());
  EXPECT_EQ(nyReadStyleListFromStream(new nyStyleList(), in, false, nullptr), nullptr);
  EXPECT_EQ(stand_in::reported_errors(), "Bad style index.\n");

  // Version 02 stores no transparency; a background addition turns it off.
  out = Writer();
  out->Put(1L)->Put(2L)->Put(0L)->Put("")->Put(0L);
  out->Put(70L)->Put("")->Put(1.0)->Put(0L);
  out->Put(-1L)->Put(-1L)->Put(-1L)->Put(-1L);  // weight and style, on and off
  out->Put(0L)->Put(0L);                        // underline; no transparency in 02
  for (int i = 0; i < 6; i++) out->Put(1.0);
  // Three foreground additions of 0 come first, then the background's 5, 0 and 0. The nonzero
  // background is what turns transparency off.
  out->Put(0L)->Put(0L)->Put(0L)->Put(5L)->Put(0L)->Put(0L);
  out->Put(-1L)->Put(-1L);
  in = Reader(Written(), "02");
  nyStyleList *old = nyReadStyleListFromStream(new nyStyleList(), in, false, nullptr);
  ASSERT_NE(old, nullptr);
  nyStyle *s = old->IndexToStyle(1);
  EXPECT_EQ(s->delta->transparent_text_backing_on, 0);
  EXPECT_EQ(s->delta->transparent_text_backing_off, 1);
  EXPECT_EQ(s->delta->background_add->r, 5);
}

/* Style list records made by hand, as a hostile document would hold them. */
class StyleRecords {
 public:
  // Writes the list number and the count. The count includes the basic style, which has no record,
  // so count - 1 records must follow.
  explicit StyleRecords(nyEditorStreamOut *o, long count) : out(o) { out->Put(1L)->Put(count); }
  /* A delta style that changes nothing visible (a size factor that
     truncates away), distinct by the factor. */
  void Delta(long base, const char *name, double factor = 1.0)
  {
    out->Put(base)->Put(name)->Put(0L);
    out->Put(70L)->Put("")->Put(factor)->Put(0L);
    out->Put(-1L)->Put(-1L)->Put(-1L)->Put(-1L)->Put(0L)->Put(0L)->Put(0L)->Put(0L);
    for (int i = 0; i < 6; i++) out->Put(1.0);
    for (int i = 0; i < 6; i++) out->Put(0L);
    out->Put(-1L)->Put(-1L);
  }
  // The 1 after the name marks a join, where Delta writes 0. Base and shift are both indexes of
  // styles written before.
  void Join(long base, long shift, const char *name = "") { out->Put(base)->Put(name)->Put(1L)->Put(shift); }

 private:
  nyEditorStreamOut *out;
};

// The lists are cheap to store but costly for a reader that follows every chain from each style.
// No time is measured; a reader of that kind would simply not finish in reasonable time.
TEST_F(StreamTest, HostileStyleListsLoadInLinearTimeOrAreRefused)
{
  struct Case {
    const char *what;
    long count;
    void (*write)(StyleRecords &r, long count);
    bool replace;
    const char *errors;  // "" for a list that loads
  } cases[] = {
      {"each style the join of the one before with itself", 41,
       [](StyleRecords &r, long n) {
         // Each of the 39 joins refers twice to the one before, so following every path would take
         // 2 to the 39th steps. The list is refused instead.
         r.Delta(0, "");
         for (long i = 2; i < n; i++) r.Join(i - 1, i - 1);
       },
       false, "Style chain too long.\n"},
      {"a chain of 100,000 joins, its end replacing a named style", 100002,
       [](StyleRecords &r, long n) {
         // The last join takes the name of style 1, on which its own chain rests. Replacing the
         // old "A" must not make the chain lead back to itself.
         r.Delta(0, "A");
         for (long i = 2; i < n - 1; i++) r.Join(i - 1, 1);
         r.Join(n - 2, 1, "A");
       },
       true, ""},
      {"a chain of 4,000 named styles", 4001,
       [](StyleRecords &r, long n) {
         for (long i = 1; i < n; i++) r.Delta(i - 1, ("n" + std::to_string(i)).c_str());
       },
       false, ""},
      {"100,000 different deltas on the basic style", 100001,
       [](StyleRecords &r, long n) {
         // The factor differs for each style, from 1.00001 up to 2, so that no two deltas are
         // equal and can be merged into one.
         for (long i = 1; i < n; i++) r.Delta(0, "", 1.0 + i * 1e-5);
       },
       false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    stand_in::reported_errors().clear();
    StyleRecords records(Writer(), c.count);
    c.write(records, c.count);
    nyEditorStreamIn *in = Reader(Written());
    nyStyleList *list = nyReadStyleListFromStream(new nyStyleList(), in, c.replace, nullptr);
    EXPECT_EQ(stand_in::reported_errors(), c.errors);
    // A list with an expected error must give null; there is nothing to write back.
    if (*c.errors) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(in->IsOk());
    // Everything read is there, and the list writes and reads back.
    EXPECT_GE(list->Number(), c.count - 1);
    nyEditorStreamOut *again = Writer();
    ASSERT_TRUE(nyWriteStyleListToStream(list, again));
    nyStyleList *back = nyReadStyleListFromStream(new nyStyleList(), Reader(Written()), false, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Number(), list->Number());
    // A copy of the list, as a copy of its editor makes, has a style for
    // every style (named ones made by content first, then named).
    nyStyleList *copy = new nyStyleList();
    copy->CopyFrom(list);
    EXPECT_GE(copy->Number(), list->Number());
    // Making named styles by content first and naming them after can at most double the number.
    EXPECT_LE(copy->Number(), 2 * list->Number());
  }
}

}  // namespace
