// Payloads appended to copies of the runtime image and run as whole
// programs (argv, the "#!" line, plain and compiled data mixed, the version
// check, a range that ends inside a record, loading twice, damaged
// payloads), and the loader expression fuzzed in this process.
#include <random>

#include "app/baked_patch.h"
#include "app/startup_exprs.h"
#include "app/tests/app_files.h"
#include "tests/support.h"

using namespace app_files;
using namespace test_support;

namespace {

// ---------------------------------------------------------- running a copy

Outcome run_exe(const std::string &exe, const std::string &args) {
  return run_command("\"" + exe + "\" " + args, temp_dir());
}

const std::string &image() {
  static std::string s = read_file(image_path());
  return s;
}

/* A copy of the image named name with the payload appended and the area
   holding entries; "S" and "E" in them stand for the payload's start and
   end offsets, "E-n" for n bytes before the end. */
std::string ship(const std::string &name, const std::string &payload,
                 std::vector<std::string> entries = {"-k", "S", "E", "-mvq-"}) {
  baked_patch::Area_Place place;
  std::string error, area;
  EXPECT_TRUE(baked_patch::find_area(image(), &place, &error)) << error;
  size_t start = image().size(), end = start + payload.size();
  for (std::string &e : entries) {
    if (e == "S")
      e = std::to_string(start);
    else if (e == "E")
      e = std::to_string(end);
    else if (e.rfind("E-", 0) == 0)
      e = std::to_string(end - std::stoul(e.substr(2)));
  }
  EXPECT_TRUE(baked_patch::build_area(entries, &area));
  std::string out = image() + payload;
  out.replace(place.offset, area.size(), area);
  std::string path = temp_dir() + "\\" + name;
  EXPECT_TRUE(write_file(path, out));
  return path;
}

std::string compiled(const std::string &text) {
  env();
  return compiled_bytes(compile_text(text));
}

/* A file of the temp folder as a Scheme string literal. */
std::string temp_file(const std::string &name) {
  std::string path = temp_dir() + "\\" + name;
  DeleteFileA(path.c_str());
  return path;
}
std::string literal(const std::string &s) {
  env();
  return written(str(s.c_str()));
}

bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

TEST(Payload, ArgumentsGoToArgvWithoutBannerOrConsole) {
  std::string file = temp_file("argv.txt");
  std::string exe =
      ship("x.exe", compiled("(with-output-to-file " + literal(file) + " (lambda () (write (vector->list argv))))"));
  Outcome r = run_exe(exe, "a -b c");
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(read_file(file), "(\"a\" \"-b\" \"c\")");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");  // no banner, and nothing that would open the console
}

TEST(Payload, LibrariesPayloadServesTheFormsAfterIt) {
  // the shipped payload's registrations and version check, without its
  // application: a form after them requests a registered library; any
  // failure would give status 1
  std::string libraries = read_file(here() + "payload-libraries.bin");
  ASSERT_FALSE(libraries.empty());
  std::string file = temp_file("libraries.txt");
  std::string exe = ship("libraries.exe", libraries + compiled("(begin (require-library \"function.ss\") "
                                                               "(with-output-to-file " + literal(file) +
                                                               " (lambda () (write (foldl + 0 '(1 2 3))))))"));
  Outcome r = run_exe(exe, "a -b c");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(read_file(file), "6");
}

TEST(Payload, DataOfAnyKindRunInOrder) {
  const std::string check_102 =
      "(#%if (#%not (#%string=? (#%version) \"102\")) (#%error (#%quote main.scm) "
      "\"compiled for Lumex version 102, not ~a\" (#%version)))";
  const std::string check_103 =
      "(#%if (#%not (#%string=? (#%version) \"103\")) (#%error (#%quote main.scm) "
      "\"compiled for Lumex version 103, not ~a\" (#%version)))";
  const struct {
    const char *name;
    std::string payload;
    DWORD status;
    const char *err;  // part of the error output, or "" for none
  } cases[] = {
      {"hash-bang.exe", "#! a first line\n(exit 6)", 6, ""},
      {"hash-bang-only.exe", "#!", 1, "read"},  // two characters are read as data
      {"mixed.exe",
       "(define a 1)" + compiled("(define b (+ a 1))") + "\n" + compiled("(define c (* b 10))") + "(exit (+ c 3))", 23,
       ""},
      {"version.exe", compiled("(define a 5)") + check_103 + "\n" + compiled("(exit a)"), 5, ""},
      {"mismatch.exe", check_102 + "\n" + compiled("(exit 4)"), 1, "main.scm: compiled for Lumex version 102, not 103"},
      {"raises.exe", compiled("(car 1)") + compiled("(exit 4)"), 1, "car: expects argument of type <pair>; given 1"},
  };
  for (auto &c : cases) {
    Outcome r = run_exe(ship(c.name, c.payload), "");
    EXPECT_FALSE(r.timed_out) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    if (*c.err)
      EXPECT_TRUE(contains(r.err, c.err)) << c.name << "\n" << r.err;
    else
      EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST(Payload, RangeEndingInsideARecordFailsAfterTheEarlierRecordsRan) {
  std::string file = temp_file("ran.txt");
  std::string first = compiled("(with-output-to-file " + literal(file) + " (lambda () (display 'first)))");
  std::string second = compiled("(with-output-to-file " + literal(file) + " (lambda () (display 'second)) 'append)");
  std::string exe = ship("cut.exe", first + second + compiled("(exit 7)"),
                         {"-k", "S", "E-" + std::to_string(second.size() / 2 + compiled("(exit 7)").size()), "-mvq-"});
  Outcome r = run_exe(exe, "");
  EXPECT_EQ(r.status, 1u) << r.err;
  EXPECT_EQ(read_file(file), "first");
  EXPECT_TRUE(contains(r.err, "read")) << r.err;
}

TEST(Payload, LoadingTwiceRegistersNothingTheSecondTime) {
  std::string file = temp_file("twice.txt");
  std::string payload = compiled("(with-output-to-file " + literal(file) +
                                 " (lambda () (write (list (provide-library (lambda () 'a) \"a.ss\" \"kvlib\")"
                                 " (provide-library (lambda () 'b) \"b.ss\" \"framework\")))) 'append)");
  std::string exe = ship("twice.exe", payload, {"-k", "S", "E", "-k", "S", "E", "-mvq-"});
  Outcome r = run_exe(exe, "");
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(read_file(file), "(#t #t)(#f #f)");
}

TEST(Payload, OffsetTextsAreCheckedBeforeAnythingRuns) {
  std::string size = std::to_string(image().size());
  const struct {
    std::string args, message;
  } cases[] = {
      {"-k 1x 5", "offsets.exe: Bad offsets 1x 5 after -k switch: the starting offset is not a decimal byte offset.\n"},
      {"-k -5 5", "offsets.exe: Bad offsets -5 5 after -k switch: the starting offset is not a decimal byte offset.\n"},
      {"-k 5 0x9", "offsets.exe: Bad offsets 5 0x9 after -k switch: the ending offset is not a decimal byte offset.\n"},
      {"-k 9 8", "offsets.exe: Bad offsets 9 8 after -k switch: the ending offset is before the starting offset.\n"},
      {"-k 0 " + std::to_string(image().size() + 1),
       "offsets.exe: Bad offsets 0 " + std::to_string(image().size() + 1) +
           " after -k switch: the ending offset is past the end of the file (" + size + " bytes).\n"},
  };
  std::string plain = temp_dir() + "\\offsets.exe";
  write_file(plain, image());
  for (auto &c : cases) {
    Outcome r = run_exe(plain, c.args + " -e \"(exit 3)\"");
    EXPECT_EQ(r.status, 1u) << c.args;
    // the program's name is the path it was started by
    EXPECT_EQ(r.err, temp_dir() + "\\" + c.message + "Use the --help or -h flag for help.\n") << c.args;
  }
}

// ---------------------------------------------------------- damaged payloads

/* A payload of records that define and use one another; nothing in it
   loops, so damaged code ends (a flipped byte may still make valid code). */
std::string sound_payload() {
  return compiled("(define fz-v (vector 1 2 3 \"text\" 'sym 2.5))") + "\n" +
         compiled("(define (fz-f n) (if (= n 0) 1 (* n (fz-f (- n 1)))))") + "\n" +
         compiled("(define fz-l (list (vector-ref fz-v 0) '(a b #(c d)) (let ((x 1) (y 2)) (cons x y))))") +
         "(define fz-done (list (vector-ref fz-v 3) fz-l))\n";
}

void raise_out_of_memory(void) { scheme_raise_out_of_memory(nullptr, nullptr); }

TEST(Payload, DamagedPayloadsRaiseTheReadersErrorAndNeverCrash) {
  // the loader's own expression over a file of this process
  std::string file = temp_dir() + "\\fuzz.bin";
  scheme_set_exec_file(file.c_str());
  const std::string sound = sound_payload();
  std::mt19937 rng(20261226);
  int raised = 0, completed = 0;
  // a damaged count may ask for more memory than there is: that is raised too
  GC_hook_proc saved_hook = GC_out_of_memory_hook;
  GC_out_of_memory_hook = raise_out_of_memory;
  for (int i = 0; i < 3000; i++) {
    std::string p = sound;
    switch (i % 3) {
      case 0: p[rng() % p.size()] ^= (char)(1 << (rng() % 8)); break;
      case 1: p.resize(rng() % p.size()); break;
      default: p.insert(rng() % p.size(), 1, (char)(rng() % 256)); break;
    }
    ASSERT_TRUE(write_file(file, p));
    std::string range = std::to_string(p.size());
    char *loader = make_embedded_code_loader_expr("0", range.c_str());
    Raised r = catch_error([&] { scheme_eval_string_all(loader, env(), 1); });
    free(loader);
    if (r.raised) {
      raised++;
      EXPECT_FALSE(r.message.empty()) << i;
    } else {
      completed++;
    }
  }
  GC_out_of_memory_hook = saved_hook;
  EXPECT_GT(raised, 1000);
  printf("damaged payloads: %d raised, %d ran to the end\n", raised, completed);

  // and whole programs: status 1 and the reader's message
  for (int i = 0; i < 6; i++) {
    std::string p = sound + compiled("(exit 0)");
    size_t at = 2 + rng() % 8;  // inside the first record's count or body
    if (i % 2)
      p.resize(at);
    else
      p.insert(at, "\xFD\xFF\xFF\xFF\x7F");
    Outcome r = run_exe(ship("damaged.exe", p), "");
    EXPECT_EQ(r.status, 1u) << i << r.err;
    EXPECT_TRUE(contains(r.err, "read")) << i << r.err;
  }
}

}  // namespace
