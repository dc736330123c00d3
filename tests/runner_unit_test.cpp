// The runner's pure parts: what a program that asks is typed, the prepared
// source, the compiler's first messages, the sandbox's command line, the
// source read, the run's end in words, the compile command on either
// platform, the pseudo console's output as text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_end.h"
#include "runner.h"
#include "runner_internal.h"

namespace {

constexpr EntryAnswers kEntry3 = {true, -0.7f, 0.9f, 0.01f, 35};

TEST(AnsweredInput, TheEntrysParametersInTheOrderTheProgramReadsThem) {
  struct Case {
    const char* source;
    const char* typed;
    const char* input;
  };
  const Case cases[] = {
      {"float a,b,e; int n; scanf(\"%f%f%f%d\", &a, &b, &e, &n);", "a=-0.7 b=0.9 E=0.01 N=35",
       "-0.7 0.9 0.01 35\n"},
      // Another order, one read a line, C++.
      {"std::cin >> n >> eps;\nstd::cin >> xn >> xk;", "N=35 E=0.01 a=-0.7 b=0.9",
       "35 0.01\n-0.7 0.9\n"},
      // Names that say nothing: the prompt before each read names them.
      {"printf(\"Введите a: \"); scanf(\"%f\", &x);\n"
       "printf(\"Введите b: \"); scanf(\"%f\", &y);\n"
       "printf(\"Точность: \"); scanf(\"%f\", &z);\n"
       "printf(\"Введите N: \"); scanf(\"%d\", &k);",
       "a=-0.7 b=0.9 E=0.01 N=35", "-0.7\n0.9\n0.01\n35\n"},
      {"cout << \"a, b, E, N: \"; cin >> p >> q >> r >> s;", "a=-0.7 b=0.9 E=0.01 N=35",
       "-0.7 0.9 0.01 35\n"},
      // A step and a count of rows besides.
      {"scanf(\"%lf %lf %lf\", &a, &b, &h); scanf(\"%d\", &m);", "a=-0.7 b=0.9 h=0.16 строк=11",
       "-0.7 0.9 0.16\n11\n"},
      // fscanf from stdin, a structure's field, a read in a comment ignored.
      {"/* scanf(\"%d\", &q); */ fscanf(stdin, \"%f %f\", &p.a, &p.b); // scanf(&w)",
       "a=-0.7 b=0.9", "-0.7 0.9\n"},
      // What it asks is not the entry's: nothing is typed.
      {"scanf(\"%f\", &x);", "", ""},
      {"scanf(\"%f %f\", &a, &weight);", "", ""},
      {"int main(void) { printf(\"no reads\"); }", "", ""},
  };
  for (const Case& c : cases) {
    std::string typed = "left over";
    EXPECT_EQ(answeredInput(c.source, kEntry3, &typed), c.input) << c.source;
    EXPECT_EQ(typed, c.typed) << c.source;
  }
}

TEST(WithIntMain, VoidMainReturnsIntAndNothingElseChanges) {
  EXPECT_EQ(withIntMain("void main() {}"), "int main() {}");
  EXPECT_EQ(withIntMain("void\n  main (void) {}"), "int\n  main (void) {}");
  for (const char* kept : {"void mainly(void);", "avoid main(", "int main(void) { void* p; }",
                           "void main", "void_main()"})
    EXPECT_EQ(withIntMain(kept), kept);
}

TEST(UnseenIncludes, AnythingButAHeaderOfItsOwnFolder) {
  EXPECT_EQ(unseenIncludes("#include <stdio.h>\n"
                           "#include \"lab.h\"\n"
                           "  #  include \"petrov.c\"\n"
                           "#include \"../common.h\"\n"
                           "#include\"sub/part.hpp\"\n"
                           "// #include \"comment.c\"\n"
                           "printf(\"#include \\\"x.c\\\"\");\n"
                           "#include \"/root/secret\"\n"),
            (std::vector<std::string>{"petrov.c", "../common.h", "sub/part.hpp", "/root/secret"}));
}

TEST(FirstCompilerMessages, TheErrorsWithTheirPlacesElseTheFirstLines) {
  const std::string gcc =
      "prog.c: In function 'main':\n"
      "prog.c:6:3: error: expected ';' before 'printf'\n"
      "    6 |   printf(\"x\");\n"
      "prog.c:9:1: warning: unused\n"
      "prog.c:12:5: error: 'y' undeclared\n";
  EXPECT_EQ(firstCompilerMessages(gcc),
            "prog.c:6:3: error: expected ';' before 'printf'\n"
            "prog.c:12:5: error: 'y' undeclared\n");
  EXPECT_EQ(firstCompilerMessages("prog.obj : error LNK2019: unresolved\n"),
            "prog.obj : error LNK2019: unresolved\n");
  // A linker's or assembler's words without "error:": the first lines.
  EXPECT_EQ(firstCompilerMessages("/tmp/x.s: Assembler messages:\n/tmp/x.s:7: Error: no\n"),
            "/tmp/x.s: Assembler messages:\n/tmp/x.s:7: Error: no\n");
}

// The index of `word` in `words` from `from` on, or words.size().
std::size_t indexOf(const std::vector<std::string>& words, const std::string& word,
                    std::size_t from = 0) {
  for (std::size_t i = from; i < words.size(); ++i)
    if (words[i] == word) return i;
  return words.size();
}

TEST(SandboxCommand, EverythingSizedBoundAndReadOnlyBeforeTheCommand) {
  const SandboxSetup setup{
      {{"/tmp/build", "/build", false}, {"/tmp/build/bin", "/build/bin", true}},
      "/build",
      {"/usr/bin/cc", "-o", "bin/program"},
      1 << 20,
      3,
      32,
      {}};
  const std::vector<std::string> words = sandboxCommand("/usr/bin/bwrap", setup);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), "/usr/bin/bwrap");
  const std::size_t end = indexOf(words, "--");
  ASSERT_LT(end, words.size());
  for (const char* option : {"--unshare-all", "--unshare-user", "--disable-userns",
                             "--die-with-parent", "--new-session"})
    EXPECT_LT(indexOf(words, option), end) << option;
  // Every tmpfs sized; the root made read-only after every mount.
  std::size_t tmpfs = 0;
  for (std::size_t i = indexOf(words, "--tmpfs"); i < end; i = indexOf(words, "--tmpfs", i + 1)) {
    ++tmpfs;
    ASSERT_GE(i, 2u);
    EXPECT_EQ(words[i - 2], "--size");
    EXPECT_EQ(words[i - 1], std::to_string(1 << 20));
  }
  EXPECT_EQ(tmpfs, 3u);
  const std::size_t readOnly = indexOf(words, "/tmp/build") - 1;
  EXPECT_EQ(words[readOnly], "--ro-bind");
  EXPECT_EQ(words[indexOf(words, "/tmp/build/bin") - 1], "--bind");
  EXPECT_LT(readOnly, indexOf(words, "--remount-ro"));
  EXPECT_EQ(words[indexOf(words, "--chdir") + 1], "/build");
  EXPECT_EQ(words[indexOf(words, "--json-status-fd") + 1], "3");
  // The command last, under a process limit of its own where one can be set,
  // which bubblewrap's first process inside gets too.
  EXPECT_EQ(words.back(), "bin/program");
  if (sandboxLimitsProcesses()) {
    EXPECT_EQ(words[end + 1], "/bin/sh");
    EXPECT_NE(words[end + 3].find("/usr/bin/prlimit --pid 1 --nproc=32 && "), std::string::npos);
    EXPECT_NE(words[end + 3].find("exec /usr/bin/prlimit --nproc=32 -- \"$@\""), std::string::npos);
    EXPECT_EQ(words[end + 5], "/usr/bin/cc");
  }
  // Nothing of the machine's home folders or /etc at large.
  for (const char* hidden : {"/home", "/root", "/etc"})
    EXPECT_EQ(indexOf(words, hidden), words.size());
}

TEST(ReadSourceFile, ARegularFileOfBoundedSizeOrALinkBesideIt) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("runner-unit-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "lab.c") << "int main(void) { return 0; }\n";
  fs::create_symlink("lab.c", folder / "same.c");
  fs::create_symlink("/dev/zero", folder / "zero.c");
  mkfifo((folder / "fifo.c").c_str(), 0600);
  std::ofstream(folder / "huge.c") << std::string((4u << 20) + 1, ' ');
  struct Case {
    const char* name;
    const char* refusal;  // "" when it is read
  };
  for (const Case& c :
       {Case{"lab.c", ""}, Case{"same.c", ""}, Case{"zero.c", "ссылка за пределы своей папки"},
        Case{"fifo.c", "не обычный файл"}, Case{"huge.c", "больше 4096 КиБ"},
        Case{"absent.c", "не обычный файл"}}) {
    std::string text, error;
    const std::string said = readSourceFile((folder / c.name).string(), &text, &error);
    if (*c.refusal == '\0') {
      EXPECT_EQ(said, "") << c.name;
      EXPECT_EQ(text, "int main(void) { return 0; }\n") << c.name;
    } else {
      EXPECT_NE(said.find(c.refusal), std::string::npos) << c.name << ": " << said;
      EXPECT_EQ(said, error);
    }
  }
  fs::remove_all(folder);
}

TEST(RunOutcomeText, TheVerdictFirstThenWhatWasUsed) {
  struct Case {
    RunEnd end;
    int exitCode;
    const char* starts;
  };
  const RunOptions options;
  for (const Case& c : {Case{RunEnd::Exited, 0, "выполнена (0.25 с, 3.5 МиБ): программа"},
                        Case{RunEnd::Exited, 3, "ошибка выполнения (0.25 с, 3.5 МиБ): программа"},
                        Case{RunEnd::Signalled, 0, "ошибка выполнения ("},
                        Case{RunEnd::TimedOut, 0, "превышено время ("},
                        Case{RunEnd::CpuLimit, 0, "превышено время ("},
                        Case{RunEnd::MemoryLimit, 0, "превышен предел памяти ("},
                        Case{RunEnd::OutputLimit, 0, "слишком большой вывод ("},
                        Case{RunEnd::NotCompiled, 0, "ошибка компиляции:\n"}}) {
    ProgramRun run;
    run.end = c.end;
    run.exitCode = c.exitCode;
    run.signal = SIGSEGV;
    run.seconds = 0.25;
    run.peakMebibytes = 3.5;
    run.sandboxed = true;
    EXPECT_EQ(runOutcomeText(run, options).rfind(c.starts, 0), 0u) << runOutcomeText(run, options);
  }
  ProgramRun typed;
  typed.end = RunEnd::Exited;
  typed.typed = "a=-0.7 b=0.9 E=0.01 N=35";
  typed.sandboxed = true;
  EXPECT_EQ(runOutcomeText(typed, options),
            "выполнена (0.00 с): программа закончилась с кодом 0; введено: a=-0.7 b=0.9 E=0.01 "
            "N=35 (в песочнице)");
}

}  // namespace

namespace {

TEST(ChooseCompiler, NoneFoundIsNoFaultOfTheProgramsAndSaysWhatToDo) {
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  std::string error;
  const std::string found = chooseCompiler(false, RunOptions{}, &error);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(found, "");
  EXPECT_EQ(error,
            "не найден компилятор C (cc, gcc или clang): установите gcc или проверьте вывод "
            "программы: serieslab check K файл");
  RunOptions named;
  named.cCompiler = "/nonexistent/cc";
  const ProgramRun run = compileAndRun("/nonexistent/lab.c", named);
  EXPECT_EQ(run.end, RunEnd::NotStarted);
  EXPECT_EQ(run.problem, "компилятор '/nonexistent/cc' не найден");
}

}  // namespace

namespace {

TEST(CompileCommand, TheSameFlagsForEveryCompilerInItsOwnOptions) {
  using Command = std::vector<std::string>;
  // Linux: paths inside the build folder, ours before the system's headers,
  // the allocation watch's object linked in; the watch compiled alone, as C
  // with the program's compiler.
  EXPECT_EQ(compileCommand(
                "/usr/bin/cc", false,
                {"include", "headers", "program.c", "bin/program", false, "allocation_watch.o"}),
            (Command{"/usr/bin/cc", "-w", "-O0", "-o", "bin/program", "-std=gnu11", "-I", "include",
                     "-iquote", "headers", "program.c", "allocation_watch.o", "-lm"}));
  EXPECT_EQ(watchCompileCommand("/usr/bin/c++", true, "allocation_watch.c", "bin/w.o"),
            (Command{"/usr/bin/c++", "-w", "-O0", "-o", "bin/w.o", "-x", "c", "-std=gnu11", "-c",
                     "allocation_watch.c"}));
  // Windows with MinGW: its own windows.h and conio.h first, ours after.
  EXPECT_EQ(compileCommand("C:\\MinGW\\bin\\g++.exe", true,
                           {"C:\\T\\b\\include", "D:\\Лаба 1", "C:\\T\\b\\program.cpp",
                            "C:\\T\\b\\bin\\program.exe", true, ""}),
            (Command{"C:\\MinGW\\bin\\g++.exe", "-w", "-O0", "-o", "C:\\T\\b\\bin\\program.exe",
                     "-std=gnu++17", "-fpermissive", "-idirafter", "C:\\T\\b\\include", "-iquote",
                     "D:\\Лаба 1", "C:\\T\\b\\program.cpp", "-lm"}));
  // cl (and clang-cl, in any case, by either kind of path): cl's options.
  const Command cl = {"C:\\VS\\bin\\CL.EXE",
                      "/nologo",
                      "/w",
                      "/EHsc",
                      "/Od",
                      "/FeC:\\T\\b\\bin\\program.exe",
                      "/I",
                      "C:\\T\\b\\include",
                      "/I",
                      "D:\\lab",
                      "C:\\T\\b\\program.c"};
  EXPECT_EQ(compileCommand(cl[0], false,
                           {"C:\\T\\b\\include", "D:\\lab", "C:\\T\\b\\program.c",
                            "C:\\T\\b\\bin\\program.exe", true, ""}),
            cl);
  for (const char* name : {"cl", "clang-cl.exe", "C:/LLVM/bin/clang-cl.exe", "CL"})
    EXPECT_TRUE(takesClOptions(name)) << name;
  for (const char* name : {"clang", "C:\\cl\\gcc.exe", "/opt/cl.d/cc", "gcc-cl"})
    EXPECT_FALSE(takesClOptions(name)) << name;
}

TEST(ConsoleText, ThePseudoConsolesSequencesDroppedItsMovesMadeBlanksAndLines) {
  struct Case {
    std::vector<std::string> pieces;  // as the pipe hands them on
    const char* text;
  };
  const Case cases[] = {
      // Modes, the title, colours: nothing of them is text.
      {{"\x1b[?25l\x1b]0;C:\\prog.exe\a\x1b[32mx = 1\x1b[m\r\n"}, "x = 1\r\n"},
      // The console skips blanks by moving the cursor: they are blanks again.
      {{"X\x1b[5CSN\r\n"}, "X     SN\r\n"},
      // Rows skipped by a move to a row below, then a column within it.
      {{"a\x1b[3;4Hb"}, "a\n\n   b"},
      // A move up or back leaves the text as it was.
      {{"ab\r\ncd\x1b[1;1Hef"}, "ab\r\ncdef"},
      // A sequence cut between two reads, an OSC ended by ESC \, UTF-8 kept.
      {{"\x1b[", "2Cя\x1b]0;t", "\x1b\\ё"}, "  яё"},
      // A character set's choice (an intermediate byte), a bell, a backspace.
      {{"\x1b(Bok\a\b"}, "ok"},
  };
  for (const Case& c : cases) {
    ConsoleText console;
    std::string text;
    for (const std::string& piece : c.pieces) console.add(piece, &text);
    EXPECT_EQ(text, c.text) << c.pieces[0];
  }
}

TEST(UnfinishedTableWords, TheLastRowsXAndWhetherThatRowWasFinished) {
  struct Case {
    const char* output;
    const char* words;
  };
  for (const Case& c : {
           Case{"X=-0.7 SN=0.67 SE=0.66 Y=0.67\nX=2.513276 SN=1 SE=2 Y=3\n",
                "; последняя строка x = 2.513276: цикл SE при следующем x не кончается"},
           Case{"X=-0.7 SN=0.67 SE=0.66 Y=0.67\n  SN=1.5 x = -0.380000 SE=",
                "; последняя строка x = -0.380000: цикл SE при этом x не кончается"},
           Case{"0.5  0.61  0.62  0.63\r\n\n  \n",
                "; последняя строка x = 0.5: цикл SE при "
                "следующем x не кончается"},
           Case{"", "; она ничего не напечатала"},
           Case{"Введите a, b, E, N: ", "; она ничего не напечатала"},
       })
    EXPECT_EQ(unfinishedTableWords(c.output), c.words) << c.output;
}

}  // namespace
