/*
 * Checks that preparing files ahead on worker threads gives the results of a run that takes one
 * file at a time. One group of tests describes a whole command line run, builds its files afresh,
 * runs it without workers and then with several counts of them, and compares exit code, console,
 * errors, reads and the files left on disk. The other group drives the work-ahead object directly:
 * it hands over a list of file pairs, calls Process for index 0, 1, 2 and so on, and looks at the
 * run state and the directories. Those tests mostly keep the object in an inner block, so that it
 * is destroyed before the last checks look for leftover files. Two small tests at the end pin how
 * limits and worker counts are derived.
 */
#include "replace/run/work_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sys/mount.h>
#endif

#include "replace/run/driver.h"
#include "test_support/ascii_upper.h"
#include "test_support/scripted_console.h"
#include "test_support/temp_dir.h"

namespace textswap {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::ScriptedConsole;
using test_support::WriteFileBytes;
using Args = std::vector<std::string>;

using test_support::AsciiUpper;

// Everything a run leaves for the user to see.
struct Outcome {
  // Starts at a value that none of the scenarios expects, so an outcome that was never filled in
  // cannot pass for a finished run.
  int exit_code = -1;
  std::string console;
  std::string errors;  // standard error
  // Compared between runs, so that a question asked once too often or too seldom shows even where
  // the text looks alike.
  int reads = 0;
  // Every entry under the run's directory: a file's bytes, a link's
  // target, or "<dir>".
  std::map<std::string, std::string> tree;
};

// One complete run, described so that it can be repeated: Run calls `make` again for each worker
// count, so it must build the same files each time.
struct Scenario {
  const char* name;
  // Makes the files under `root` (which ends in the separator and holds
  // an empty "out").
  std::function<void(const std::string& root)> make;
  // The command line after the program; "@" stands for the root.
  Args args;
  // Given to the console in order. An empty list means that the first question meets the end of
  // input.
  std::vector<std::string> answers;
  // Checked against the run without workers only; the runs with workers are compared with that
  // one.
  int exit_code;
  // Another program's edits under `root`, made once the first file is
  // reported, after a pause in which the workers get ahead.
  std::function<void(const std::string& root)> meanwhile = nullptr;
};

constexpr int kFiles = 24;

// Two digits keep the order of names the same as the order of numbers: 5 gives f05.txt, which
// sorts before f10.txt.
std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%02d.txt", i);
  return name;
}

// kFiles files in `dir`, every third without an occurrence.
void MakeFiles(const std::string& dir) {
  // Makes missing parents too and accepts a directory that is already there. `dir` must end in the
  // separator, because the names are appended to it directly.
  fs::create_directories(dir);
  for (int i = 0; i < kFiles; ++i) {
    std::string text;
    // File i gets i + 1 lines, so files differ in size: f00 has one line without a match, f01 two
    // lines with two matches each, f05 six such lines.
    for (int line = 0; line <= i; ++line)
      text += i % 3 == 0 ? "no match here\n" : "a cat and a cat\n";
    WriteFileBytes(dir + Name(i), text);
  }
}

// Files in `in` and in three levels below it.
void MakeTree(const std::string& in) {
  const std::string sep = platform::NativePathStyle().windows ? "\\" : "/";
  // The empty string stands for `in` itself. Five directories of 24 files make 120 inputs.
  for (const std::string& dir :
       {std::string(), "a" + sep, "b" + sep, "b" + sep + "c" + sep,
        "b" + sep + "c" + sep + "d" + sep})
    MakeFiles(in + dir);
}

// Names what differs; the files may be too large to print.
void ExpectSameTree(const std::map<std::string, std::string>& a,
                    const std::map<std::string, std::string>& b) {
  std::vector<std::string> only_a, only_b, differ;
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end())
      only_a.push_back(name);
    else if (other->second != bytes)
      differ.push_back(name);
  }
  // The loop above walks `a` only, so names found in `b` alone need a pass of their own.
  for (const auto& entry : b)
    if (a.count(entry.first) == 0) only_b.push_back(entry.first);
  // Comparing with an empty list rather than testing for emptiness makes a failure print the
  // names.
  EXPECT_EQ(only_a, std::vector<std::string>{});
  EXPECT_EQ(only_b, std::vector<std::string>{});
  EXPECT_EQ(differ, std::vector<std::string>{});
}

class WorkAheadTest : public ::testing::Test {
 protected:
  WorkAheadTest() : case_map_(AsciiUpper, {}) {}

  static std::string Sep() {
    return platform::NativePathStyle().windows ? "\\" : "/";
  }
  std::string Root() const { return dir_.Join("run") + Sep(); }

  // Carries out the scenario from nothing. Each run uses the same root path, so console text that
  // names files can be compared from one run to the next.
  Outcome Run(const Scenario& s, int workers) {
    std::error_code ignored;
    fs::remove_all(dir_.Join("run"), ignored);
    fs::create_directory(dir_.Join("run"));
    const std::string root = Root();
    fs::create_directory(root + "out");
    WriteFileBytes(root + "t.ini",
                   "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=cat\nOut1=dog\n");
    // Comes after "out" and the table exist, so that a scenario can put old outputs or obstacles
    // into "out".
    s.make(root);
    Args args{dir_.Join("textswapc")};
    for (std::string arg : s.args) {
      // An argument may hold several marks, as in two patterns joined by a semicolon. The search
      // starts from the front after each replacement, so the root itself must not contain the
      // mark.
      for (size_t at; (at = arg.find('@')) != std::string::npos;)
        arg.replace(at, 1, root);
      args.push_back(arg);
    }
    ScriptedConsole console(s.answers);
    if (s.meanwhile) {
      console.OnWrite([&](int write) {
        // Acts on a single write, so the edits are made once in a run and not again with each
        // later message.
        if (write != 1) return;
        // Holds up the run inside the console write, which gives workers time to read later files
        // before the edits change them. Without workers the pause makes no difference to the
        // result.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s.meanwhile(root);
      });
    }
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    context.workers = workers;
    Outcome o;
    o.exit_code = RunTextSwap(args, context);
    o.console = console.output();
    o.errors = console.errors();
    o.reads = console.reads();
    // Walks the whole directory after the run, so a temporary file left behind shows up as an
    // extra entry. The iterator does not enter linked directories by default, so their files are
    // not listed twice.
    for (const fs::directory_entry& e :
         fs::recursive_directory_iterator(dir_.Join("run"))) {
      const std::string rel = e.path().lexically_relative(root).string();
      // Must be asked first: is_directory follows links, so a link to a directory would otherwise
      // be recorded as a plain directory and its target would go unchecked.
      if (e.is_symlink())
        o.tree[rel] = "-> " + fs::read_symlink(e.path()).string();
      else if (e.is_directory())
        o.tree[rel] = "<dir>";
      else
        o.tree[rel] = ReadFileBytes(e.path().string());
    }
    return o;
  }

  void ExpectSameWithWorkers(const Scenario& s) {
    SCOPED_TRACE(s.name);
    // No workers: this run is the reference for the others.
    const Outcome one = Run(s, 0);
    EXPECT_EQ(one.exit_code, s.exit_code);
    // One worker, a few, and eight, which is also what WorkersFor gives for 64 cores. Each count
    // starts from freshly made files.
    for (int workers : {1, 3, 8}) {
      SCOPED_TRACE(workers);
      const Outcome many = Run(s, workers);
      EXPECT_EQ(many.exit_code, one.exit_code);
      EXPECT_EQ(many.console, one.console);
      EXPECT_EQ(many.errors, one.errors);
      EXPECT_EQ(many.reads, one.reads);
      ExpectSameTree(many.tree, one.tree);
    }
  }

  // A silent run of kCatToDog, without questions where `rewrite_all`.
  static RunState CatToDog(bool rewrite_all) {
    // The search and replace lists in the state stay empty here; tests that use it hand kCatToDog
    // to the work-ahead object instead.
    RunState state;
    state.RewriteAll = rewrite_all;
    state.Silent = true;
    return state;
  }

  static inline const TextTables kCatToDog{{{"cat"}, {"dog"}, {}, {}},
                                           {{"cat"}, {"dog"}, {}, {}}};
  test_support::TempDir dir_;
  CaseMap case_map_;
};

// A NUL byte makes a file that cannot be loaded.
void Unloadable(const std::string& path) {
  // The length is given because a plain C string would end at the NUL: six bytes up to the first
  // line end, the NUL, then "b" and a line end make nine.
  WriteFileBytes(path, std::string("a cat\n\0b\n", 9));
}

// Edits that keep each file where it is: two appended to (one that had no
// match before), one cut short, one rewritten with as many bytes.
void EditInPlace(const std::string& dir) {
  // File 5 already has matches. File 6 has none, since 6 is divisible by 3, so a result prepared
  // before the edit would miss its only replacement.
  for (const int i : {5, 6})
    std::ofstream(dir + Name(i), std::ios::binary | std::ios::app)
        << "one more cat\n";
  // File 7 had eight lines of 16 bytes; it shrinks from 128 bytes to 4.
  WriteFileBytes(dir + Name(7), "cat\n");
  std::string text = ReadFileBytes(dir + Name(10));
  // Swaps five bytes for five, so the size stays at 176 bytes and cannot give the change away.
  text.replace(0, 5, "a cow");
  WriteFileBytes(dir + Name(10), text);
}

TEST_F(WorkAheadTest, SameAsOneFileAtATime) {
  const std::string sep = Sep();
  const auto in = [sep](const std::string& root) { return root + "in" + sep; };
  const auto out = [sep](const std::string& root) {
    return root + "out" + sep;
  };
  const std::string all_in = "@in" + sep + "*.txt";
  // Each entry gives name, files, arguments, answers, exit code and, for the last two, the edits
  // made during the run. The exit codes follow one pattern: 0 for a complete run, 1 for one that
  // went on past a failed file, 2 for one that was stopped.
  const Scenario scenarios[] = {
      {"in place, -y",
       [&](const std::string& r) { MakeFiles(in(r)); },
       {"-y", all_in, "@in", "@t.ini"},
       {},
       0},
      {"into a new directory, -s",
       [&](const std::string& r) { MakeFiles(in(r)); },
       {"-s", all_in, "@out", "@t.ini"},
       {},
       0},
      {"a load failure in the middle under -y stops the run",
       [&](const std::string& r) {
         // File 12 sits in the middle, so workers may already have prepared files after it. As the
         // run stops there, none of that work may reach the disk.
         MakeFiles(in(r));
         Unloadable(in(r) + Name(kFiles / 2));
       },
       {"-y", all_in, "@in", "@t.ini"},
       {},
       2},
      {"a load failure, answer N",
       [&](const std::string& r) {
         MakeFiles(in(r));
         Unloadable(in(r) + Name(kFiles / 2));
       },
       {all_in, "@out", "@t.ini"},
       {"n", ""},
       2},
      {"a load failure, answer Y goes on",
       [&](const std::string& r) {
         // The same broken file as in the case before, but the run goes on, so the later files are
         // written and the failure only turns exit code 0 into 1.
         MakeFiles(in(r));
         Unloadable(in(r) + Name(kFiles / 2));
       },
       {all_in, "@out", "@t.ini"},
       {"y", ""},
       1},
      {"a save failure under -y goes on",
       [&](const std::string& r) {
         MakeFiles(in(r));
         // A directory that bears the output's name makes the save of file 5 fail while loading
         // and replacing still work.
         fs::create_directories(out(r) + Name(5));
       },
       {"-y", all_in, "@out", "@t.ini"},
       {},
       1},
      {"a save failure under -s goes on",
       [&](const std::string& r) {
         MakeFiles(in(r));
         fs::create_directories(out(r) + Name(5));
       },
       {"-s", all_in, "@out", "@t.ini"},
       {},
       1},
      {"a save failure, answer C stops",
       [&](const std::string& r) {
         MakeFiles(in(r));
         fs::create_directories(out(r) + Name(5));
       },
       {all_in, "@out", "@t.ini"},
       {"c", ""},
       2},
      {"a save failure, answer N stops",
       [&](const std::string& r) {
         MakeFiles(in(r));
         fs::create_directories(out(r) + Name(5));
       },
       {all_in, "@out", "@t.ini"},
       {"n", ""},
       2},
      {"the same pattern twice, into a directory spelled with a dot",
       [&](const std::string& r) { MakeFiles(in(r)); },
       {"-y", all_in + ";" + all_in, "@out" + sep + ".", "@t.ini"},
       {},
       0},
      {"existing outputs: y, n, then All",
       [&](const std::string& r) {
         MakeFiles(in(r));
         // Every second output exists, twelve in all, so files with a question alternate with
         // files without one. Three answers suffice for the twelve because "a" settles the rest.
         for (int i = 0; i < kFiles; i += 2)
           WriteFileBytes(out(r) + Name(i), "old\n");
       },
       {all_in, "@out", "@t.ini"},
       {"y", "n", "a", ""},
       0},
      {"existing outputs: answer C",
       [&](const std::string& r) {
         MakeFiles(in(r));
         // Outputs 3, 7, 11, 15, 19 and 23 exist. The second question is answered with "c", so
         // files beyond it that were prepared ahead have to be dropped.
         for (int i = 3; i < kFiles; i += 4)
           WriteFileBytes(out(r) + Name(i), "old\n");
       },
       {all_in, "@out", "@t.ini"},
       {"y", "c"},
       2},
      {"existing outputs under -s are left alone",
       [&](const std::string& r) {
         MakeFiles(in(r));
         // The same six outputs, but a silent run asks nothing; skipping them is not a failure,
         // hence exit code 0.
         for (int i = 3; i < kFiles; i += 4)
           WriteFileBytes(out(r) + Name(i), "old\n");
       },
       {"-s", all_in, "@out", "@t.ini"},
       {},
       0},
      {"end of input at a question",
       [&](const std::string& r) {
         MakeFiles(in(r));
         // With no answers the one question meets the end of input, which stops the run with code
         // 2, as answer C does.
         WriteFileBytes(out(r) + Name(7), "old\n");
       },
       {all_in, "@out", "@t.ini"},
       {},
       2},
      {"end of input at a load failure",
       [&](const std::string& r) {
         MakeFiles(in(r));
         Unloadable(in(r) + Name(9));
       },
       {all_in, "@out", "@t.ini"},
       {},
       2},
      {"outputs of the first pattern are inputs of the second, -y",
       [&](const std::string& r) { MakeFiles(in(r)); },
       {"-y", all_in + ";@out" + sep + "*.txt", "@out", "@t.ini"},
       {},
       0},
      {"outputs of the first pattern are inputs of the second, asked",
       [&](const std::string& r) { MakeFiles(in(r)); },
       {all_in + ";@out" + sep + "*.txt", "@out", "@t.ini"},
       {"y", "n", "y", "a", ""},
       0},
      {"two inputs of one name, one output: the second fails, -y",
       [&](const std::string& r) {
         MakeFiles(in(r));
         MakeFiles(r + "in2" + sep);
         // The other files in "in2" have the same bytes as their namesakes in "in". This one
         // differs, so the tree shows which of the two inputs ended up in the output.
         WriteFileBytes(r + "in2" + sep + Name(4), "cat cat cat\n");
       },
       {"-y", all_in + ";@in2" + sep + "*.txt", "@out", "@t.ini"},
       {},
       1},
      {"a tree, -r -y, with a save failure below and a directory in the way",
       [&](const std::string& r) {
         MakeTree(in(r));
         // A plain file named "a" stands where the run needs a directory, which blocks that whole
         // branch; the next line blocks a single file in "b".
         WriteFileBytes(out(r) + "a", "in the way\n");
         fs::create_directories(out(r) + "b" + sep + Name(4));
       },
       {"-r", "-y", all_in, "@out", "@t.ini"},
       {},
       1},
      {"a tree, -r, existing outputs: y, n, then All",
       [&](const std::string& r) {
         MakeTree(in(r));
         fs::create_directories(out(r) + "b" + sep + "c");
         for (int i = 0; i < kFiles; i += 5)
           WriteFileBytes(out(r) + "b" + sep + "c" + sep + Name(i), "old\n");
       },
       {"-r", all_in, "@out", "@t.ini"},
       {"y", "n", "a"},
       0},
      {"a tree in place, -r -y",
       [&](const std::string& r) { MakeTree(in(r)); },
       {"-r", "-y", all_in, "@in", "@t.ini"},
       {},
       0},
      {"a tree in place through a linked directory, then as named, files "
       "that come out as they are and links to them",
       [&](const std::string& r) {
         MakeTree(in(r));
         // These files hold no match and already end in a carriage return and line feed, so
         // rewriting them yields the same bytes.
         for (const std::string& dir : {std::string(), "b" + sep + "c" + sep})
           for (int i = 0; i < kFiles; i += 4)
             WriteFileBytes(in(r) + dir + "g" + Name(i), "left as it is\r\n");
         // Shared by the three calls below. Each call sets it anew, so the test after them sees
         // only whether the directory link was made.
         std::error_code error;
         fs::create_symlink("gf00.txt", in(r) + "lg00.txt", error);
         // A relative link target counts from the link's own directory, so from "a" it has to go
         // up one level first.
         fs::create_symlink(".." + sep + "gf04.txt",
                            in(r) + "a" + sep + "lg04.txt", error);
         fs::create_directory_symlink("in", r + "lin", error);
         // Where links cannot be made, the first pattern matches nothing.
         if (error) fs::create_directory(r + "lin");
       },
       {"-r", "-y", "@lin" + sep + "*.txt;" + all_in, "@lin", "@t.ini"},
       {},
       0},
      {"in place, -y, inputs edited where they are while they wait ahead",
       [&](const std::string& r) { MakeFiles(in(r)); },
       {"-y", all_in, "@in", "@t.ini"},
       {},
       0,
       [&](const std::string& r) { EditInPlace(in(r)); }},
      {"into a new directory, -y, inputs edited while they wait ahead",
       [&](const std::string& r) { MakeFiles(in(r)); },
       {"-y", all_in, "@out", "@t.ini"},
       {},
       0,
       [&](const std::string& r) { EditInPlace(in(r)); }},
  };
  // Must run inside this test, because the functions in the table refer to its local variables.
  for (const Scenario& s : scenarios) ExpectSameWithWorkers(s);
}

// Links make a later input the file an earlier one replaces, which a
// worker may have read before; where the system cannot make them, the
// case is passed over.
TEST_F(WorkAheadTest, LinkedInputs) {
  const std::string sep = Sep();
  // One arrangement of links, from which the loop below builds a Scenario.
  struct Link {
    const char* name;
    bool symbolic;
    const char* out;                 // output directory, under the root
    std::vector<const char*> froms;  // the links, under the root
    const char* to;  // what they link, under the root or relative
    std::vector<std::string> answers;  // none: -y
  };
  // f01 is large, so that a link after it is read while it is still
  // rewritten. Several links keep several workers reading the file as the
  // first name of it is replaced.
  const Link links[] = {
      {"symlinks in place", true, "in", {"in/lf01.txt"}, "f01.txt", {}},
      {"hard links in place", false, "in", {"in/lf01.txt"}, "in/f01.txt", {}},
      {"many hard links in place",
       false,
       "in",
       {"in/lf01.txt", "in/lf02.txt", "in/lf03.txt", "in/lf04.txt",
        "in/lf05.txt", "in/lf06.txt", "in/lf07.txt"},
       "in/f01.txt",
       {}},
      {"an input that links to an output replaced before it",
       true,
       "out",
       {"in/f01z.txt"},
       "../out/f01.txt",
       {}},
      {"the same, the output replaced after its question",
       true,
       "out",
       {"in/f01z.txt"},
       "../out/f01.txt",
       {"y"}},
  };
  for (const Link& link : links) {
    // The table writes paths with "/". They are turned into the system's form both to make the
    // files and to look up names in the recorded tree.
    const auto native = [&sep](std::string path) {
      for (char& c : path)
        if (c == '/') c = sep[0];
      return path;
    };
    Scenario s{link.name,
               [&](const std::string& r) {
                 MakeFiles(r + "in" + sep);
                 // Where the output directory is "out", the input f01z.txt is a link to this file.
                 // Reading it too early would give this old text instead of what the run has just
                 // written for f01.txt.
                 WriteFileBytes(r + native("out/f01.txt"),
                                "a cat from before\n");
                 std::string large;
                 // A million lines of 16 bytes make 16 million bytes.
                 for (int i = 0; i < 1000000; ++i) large += "a cat and a cat\n";
                 WriteFileBytes(r + native("in/f01.txt"), large);
                 // Comes after the files are written, since a hard link needs an existing target.
                 // Errors are dropped here; the probe run below finds out whether the links exist.
                 for (const char* name : link.froms) {
                   std::error_code error;
                   const fs::path from = r + native(name);
                   if (link.symbolic)
                     fs::create_symlink(native(link.to), from, error);
                   else
                     fs::create_hard_link(r + native(link.to), from, error);
                 }
               },
               {"@in" + sep + "*.txt", std::string("@") + link.out, "@t.ini"},
               link.answers,
               0};
    if (link.answers.empty()) s.args.insert(s.args.begin(), "-y");
    // A run without workers, used only to see whether the first link was made; without it the case
    // would not test what it names.
    const Outcome probe = Run(s, 0);
    if (probe.tree.count(native(link.froms.front())) == 0) {
      std::printf("(%s not made here: case passed over)\n", link.name);
      // Goes on to the next case rather than skipping the test, as one kind of link may work where
      // another does not.
      continue;
    }
    ExpectSameWithWorkers(s);
  }
}

// What another program changes while the run goes on is seen as a run of
// one file at a time would see it, whatever was done ahead. The workers
// are given time to be ahead of the change.
TEST_F(WorkAheadTest, ChangesMadeMeanwhile) {
  const std::string in = dir_.Join("in") + Sep();
  const std::string out = dir_.Join("out") + Sep();
  struct Case {
    const char* name;
    bool in_place;
    bool listed;  // the outputs' names were in their directory's listing
    std::function<void()> change;
    std::string expected;  // file 5 at the end
    // Expected file count: one less than kFiles where an output made by someone else is left
    // alone.
    std::int64_t written;
  };
  const Case cases[] = {
      {"an output made meanwhile is left alone (-s)", false, true,
       [&] { WriteFileBytes(out + Name(5), "made meanwhile\n"); },
       "made meanwhile\n", kFiles - 1},
      {"an output made meanwhile, not listed before, is left alone (-s)", false,
       false, [&] { WriteFileBytes(out + Name(5), "made meanwhile\n"); },
       "made meanwhile\n", kFiles - 1},
      {"an input replaced meanwhile is rewritten as it is now (-y)", true, true,
       [&] {
         // Writing under another name and renaming puts a different file at the same path, unlike
         // the cases below, which change the bytes of the file itself.
         WriteFileBytes(in + "new.tmp", "a new cat\n");
         fs::rename(in + "new.tmp", in + Name(5));
       },
       "a new dog\r\n", kFiles},
      {"an input appended to in place is rewritten as it is now (-y)", true,
       true,
       [&] {
         std::ofstream(in + Name(5), std::ios::binary | std::ios::app)
             << "one more cat\n";
       },
       [] {
         // Built by a function called on the spot: file 5 has six lines, followed by the appended
         // one, and the line ends come out as carriage return and line feed.
         std::string rewritten;
         for (int line = 0; line <= 5; ++line)
           rewritten += "a dog and a dog\r\n";
         return rewritten + "one more dog\r\n";
       }(),
       kFiles},
      {"an input rewritten where it is is rewritten as it is now (-y)", true,
       true, [&] { WriteFileBytes(in + Name(5), "the cat\n"); }, "the dog\r\n",
       kFiles},
      {"an input edited meanwhile, its output elsewhere (-s)", false, true,
       [&] { WriteFileBytes(in + Name(5), "the cat\n"); }, "the dog\r\n",
       kFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(dir_.Join("in"), ignored);
    fs::remove_all(dir_.Join("out"), ignored);
    MakeFiles(in);
    fs::create_directory(dir_.Join("out"));
    std::vector<FilePair> files;
    for (int i = 0; i < kFiles; ++i)
      files.push_back(
          {in + Name(i), (c.in_place ? in : out) + Name(i), c.listed});
    RunState state = CatToDog(false);
    // In-place cases need the right to overwrite, as with -y; the others must leave existing
    // outputs alone, as with -s.
    state.RewriteAll = c.in_place;
    ScriptedConsole console;
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    {
      WorkAhead ahead(files, kCatToDog, state.RewriteAll, case_map_, 4);
      // Only the first file is taken before the change, so file 5 is still waiting its turn when
      // it or its output is altered.
      ASSERT_EQ(ahead.Process(0, state, context), ResultYes);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      c.change();
      // The answer is ResultYes even for the output that is left alone; only the count and the
      // bytes checked below tell the two apart.
      for (int i = 1; i < kFiles; ++i)
        ASSERT_EQ(ahead.Process(i, state, context), ResultYes);
    }
    EXPECT_EQ(ReadFileBytes((c.in_place ? in : out) + Name(5)), c.expected);
    EXPECT_EQ(state.FileCount, c.written);
  }
}

// Tight limits: one file or one byte ahead at a time.
TEST_F(WorkAheadTest, Limits) {
  const std::string in = dir_.Join("in") + Sep();
  const std::string out = dir_.Join("out") + Sep();
  MakeFiles(in);
  fs::create_directory(dir_.Join("out"));
  std::vector<FilePair> files;
  for (int i = 0; i < kFiles; ++i)
    files.push_back({in + Name(i), out + Name(i)});
  // One file at a time, one byte at a time, then a mix of both. The smallest input has 14 bytes,
  // so under the one-byte limit each file is over it and must still get through.
  for (const WorkAheadLimits limits :
       {WorkAheadLimits{1, 1 << 20}, WorkAheadLimits{kFiles, 1},
        WorkAheadLimits{2, 100}}) {
    SCOPED_TRACE(limits.files);
    std::error_code ignored;
    // Without this the outputs of the previous limits would exist already, and a silent run leaves
    // those alone, so the count would fall short.
    for (int i = 0; i < kFiles; ++i) fs::remove(out + Name(i), ignored);
    RunState state = CatToDog(false);
    ScriptedConsole console;
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    {
      WorkAhead ahead(files, kCatToDog, state.RewriteAll, case_map_, 3, limits);
      for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(ahead.Process(i, state, context), ResultYes);
      // Must reach all 24 even under the tightest limits.
      EXPECT_EQ(ahead.CommittedAhead(), static_cast<size_t>(kFiles));
    }
    EXPECT_EQ(state.FileCount, kFiles);
    EXPECT_EQ(ReadFileBytes(out + Name(1)),
              "a dog and a dog\r\na dog and a dog\r\n");
    EXPECT_EQ(test_support::ListDirectory(dir_.Join("out")).size(),
              static_cast<size_t>(kFiles));
  }
}

// What the saves held ahead leave in sight: their open files where they
// are unnamed (Linux), their temporary files elsewhere.
std::size_t SavesInSight(const std::string& out_dir) {
#ifdef __linux__
  (void)out_dir;
  // This also counts descriptors that have nothing to do with saves, so only the difference
  // between two calls means anything.
  return test_support::ListDirectory("/proc/self/fd").size();
#else
  return test_support::ListDirectory(out_dir).size();
#endif
}

// However many files a caller allows ahead, no more wait than a kill can
// find the temporary files of.
TEST_F(WorkAheadTest, FilesAheadNeverPassTheMost) {
  const std::string in = dir_.Join("in") + Sep();
  const std::string out = dir_.Join("out") + Sep();
  fs::create_directory(dir_.Join("in"));
  fs::create_directory(dir_.Join("out"));
  std::vector<FilePair> files;
  for (std::size_t i = 0; i < 3 * kMostFilesAhead; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    WriteFileBytes(in + name, "a cat\n");
    files.push_back({in + name, out + name});
  }
  RunState state = CatToDog(false);
  ScriptedConsole console;
  Context context{console, case_map_, {}, platform::NativePathStyle()};
  constexpr int kWorkers = 4;
  // Taken before any worker starts, as the base for the difference below.
  const std::size_t before = SavesInSight(dir_.Join("out"));
  // Both limits are set far beyond need, the byte limit to the largest 64-bit value, so only the
  // built-in cap can hold the workers back.
  WorkAhead ahead(files, kCatToDog, state.RewriteAll, case_map_, kWorkers,
                  WorkAheadLimits{10 * kMostFilesAhead, ~std::uint64_t{0}});
  // Workers run ahead while the caller has not yet taken the first file.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The extra kWorkers leaves each worker room for one file in hand on top of those that wait.
  EXPECT_LE(SavesInSight(dir_.Join("out")) - before,
            kMostFilesAhead + kWorkers);
  for (std::size_t i = 0; i < files.size(); ++i)
    ASSERT_EQ(ahead.Process(i, state, context), ResultYes);
  EXPECT_EQ(state.FileCount, static_cast<std::int64_t>(files.size()));
}

// Names of one file replaced in place while the workers wait for room:
// none may wait with the file open that the caller waits to replace.
TEST_F(WorkAheadTest, LinksInPlaceUnderTheByteLimit) {
  const std::string in = dir_.Join("in") + Sep();
  fs::create_directory(dir_.Join("in"));
  WriteFileBytes(in + "a.txt", "a cat\n");
  // All six pairs name one file at first, each being its own output, so replacing one name touches
  // a file that workers may be reading under another.
  std::vector<FilePair> files{{in + "a.txt", in + "a.txt"}};
  for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}) {
    std::error_code error;
    fs::create_hard_link(in + "a.txt", in + name, error);
    if (error) GTEST_SKIP() << "no hard links here";
    files.push_back({in + name, in + name});
  }
  RunState state = CatToDog(true);
  ScriptedConsole console;
  Context context{console, case_map_, {}, platform::NativePathStyle()};
  {
    // Guarded everywhere, so that the thread sanitizer sees it too.
    WorkAhead ahead(files, kCatToDog, state.RewriteAll, case_map_, 4,
                    WorkAheadLimits{4, 1}, true);
    for (std::size_t i = 0; i < files.size(); ++i)
      ASSERT_EQ(ahead.Process(i, state, context), ResultYes);
  }
  EXPECT_EQ(state.FileCount, static_cast<std::int64_t>(files.size()));
  for (const FilePair& file : files)
    EXPECT_EQ(ReadFileBytes(file.source), "a dog\r\n") << file.source;
  // As many entries as names: no temporary file is left beside them.
  EXPECT_EQ(test_support::ListDirectory(dir_.Join("in")).size(), files.size());
}

#ifdef __linux__
// In place on a disk with room for one new file beside the old ones, as a
// run of one file at a time needs: the saves held ahead for later files
// must not make an earlier one fail. Needs a small tmpfs (root).
TEST_F(WorkAheadTest, InPlaceOnANearlyFullDisk) {
  const std::string disk = dir_.Join("disk");
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k") != 0)
    GTEST_SKIP() << "no tmpfs mounted here";
  const std::string in = disk + Sep();
  // Thirty files of 16006 bytes take 480180 of the 524288 bytes, which leaves room for fewer than
  // three more.
  constexpr int kCount = 30;
  const std::string text(16000, 'c');  // 4 pages, 5 once rewritten
  std::vector<FilePair> files;
  for (int i = 0; i < kCount; ++i) {
    WriteFileBytes(in + Name(i), text + "a cat\n");
    files.push_back({in + Name(i), in + Name(i)});
  }
  RunState state = CatToDog(true);
  ScriptedConsole console;
  Context context{console, case_map_, {}, platform::NativePathStyle()};
  {
    // Sixteen files ahead would not fit in the free space, and the byte limit is larger than the
    // whole disk, so neither limit prevents the shortage by itself.
    WorkAhead ahead(files, kCatToDog, state.RewriteAll, case_map_, 4,
                    WorkAheadLimits{16, 1 << 20});
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(ahead.Process(i, state, context), ResultYes) << i;
  }
  EXPECT_EQ(state.Failures, 0) << console.output();
  EXPECT_EQ(state.FileCount, kCount);
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(ReadFileBytes(in + Name(i)), text + "a dog\r\n") << i;
  ::umount2(disk.c_str(), MNT_DETACH);
}
#endif

// A run stopped early drops what was done ahead: no temporary file stays.
TEST_F(WorkAheadTest, StoppedRunLeavesNoTemporaryFile) {
  const std::string in = dir_.Join("in") + Sep();
  MakeFiles(in);
  std::vector<FilePair> files;
  for (int i = 0; i < kFiles; ++i)
    files.push_back({in + Name(i), in + Name(i)});
  RunState state = CatToDog(true);
  ScriptedConsole console;
  Context context{console, case_map_, {}, platform::NativePathStyle()};
  {
    WorkAhead ahead(files, kCatToDog, state.RewriteAll, case_map_, 4);
    // Takes file 0 only; leaving the block then destroys the object while later files may be
    // prepared.
    ASSERT_EQ(ahead.Process(0, state, context), ResultYes);
  }
  EXPECT_EQ(test_support::ListDirectory(dir_.Join("in")).size(),
            static_cast<size_t>(kFiles));
  // File 1 was never taken, so it must keep its old bytes and line ends.
  EXPECT_EQ(ReadFileBytes(in + Name(1)), "a cat and a cat\na cat and a cat\n");
  // File 0 has no match but was taken, so it was rewritten and its line end changed.
  EXPECT_EQ(ReadFileBytes(in + Name(0)), "no match here\r\n");
}

TEST(LimitsFor, LeaveDescriptorsForTheFileInTurn) {
  // The values here fit half of what lies above 24 descriptors, with 32 as the most: 64 gives (64
  // - 24) / 2 = 20, and 32 gives 4.
  EXPECT_EQ(LimitsFor(1 << 20).files, 32u);
  EXPECT_EQ(LimitsFor(64).files, 20u);
  EXPECT_EQ(LimitsFor(32).files, 4u);
  EXPECT_EQ(LimitsFor(24).files, 0u);
  // Fewer descriptors than are set aside must give zero, not wrap round to a huge unsigned number.
  EXPECT_EQ(LimitsFor(3).files, 0u);
}

TEST(WorkersFor, NoneOnOneCore) {
  // With a single core no workers are used, which is the one-file-at-a-time run; the count for 64
  // cores shows that it does not grow with the cores without end.
  EXPECT_EQ(WorkersFor(1), 0);
  EXPECT_EQ(WorkersFor(2), 2);
  EXPECT_EQ(WorkersFor(64), 8);
  EXPECT_GT(platform::UsableCores(), 0);
}

}  // namespace
}  // namespace textswap
