// `quillstream run`: scripts of the console, the README sessions, dialogs and rollouts and
// their pictures, scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/MiniPng.h"
#include "tests/support/MiniXml.h"
#include "tests/support/TestHost.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

TEST(RunCommand, RunPlaysTheReadmeSessions) {
    // The sessions the README shows, run from the source folder as the README runs them. What
    // they printed when they were written, read by eye: session.qss the dump of the 48 entries
    // naming node Wave01 and the two interval dumps, with no warning and no failed call (a
    // tour that printed a frame-rate warning and "-> false" read as a failure); dialogs.qss the
    // summary panel, the file name after Load, the memory text after the fill of frames 2 to 5
    // (four samples) and after the flush of all but one.
    const std::filesystem::path source = std::filesystem::path(QS_EXAMPLES_DIR).parent_path();
    const std::string readme = Slurp((source / "README.md").string());
    const std::string pictures = Scratch(L"session-pictures");
    struct Session {
        const char* name;
        std::string options;
        std::vector<std::string> pictures;
    };
#ifdef QS_REAL_WINDOWS
    // The system's windows are not drawn as SVG: the session plays them without pictures.
    const bool svg = false;
#else
    const bool svg = true;
#endif
    const Session sessions[] = {
        {"session", "", {}},
        {"dialogs", svg ? " --svg " + Quote(pictures) : "",
         svg ? std::vector<std::string>{"01-Open-dialog-opened.svg", "02-Open-dialog-closed.svg",
                                        "03-Fill-Cache-dialog-opened.svg",
                                        "06-Flush-Cache-dialog-closed.svg",
                                        "09-Wave01-Cache-rollout.svg",
                                        "11-Wave01-About-rollout.svg"}
             : std::vector<std::string>{}},
    };
    // The scripts name the example by its bare name, found beside them: the object keeps the
    // full path, shown here as the README's folder.
    const std::string examples = std::filesystem::path(QS_EXAMPLES_DIR).lexically_normal().string();
    // Each platform prints the path in its own form: on Windows with a drive and backslashes.
    const auto shown = [&](std::string out) {
        for (size_t at; (at = out.find(examples)) != std::string::npos;) {
            size_t from = at;
            const size_t to = at + examples.size();
            if (from >= 2 && out[from - 1] == ':')
                from -= 2;
            if (to < out.size() && out[to] == '\\')
                out[to] = '/';
            out.replace(from, to - from, "examples");
        }
        return WithoutAddresses(out);
    };
    // From the source folder as the README runs them, and from anywhere else.
    const std::filesystem::path elsewhere = qs_test::FsPath(qs_test::ScratchDir());
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        const std::string script = std::string("examples/") + session.name + ".qss";
        const std::string text = Slurp((source / script).string());
        ASSERT_FALSE(text.empty());
        EXPECT_NE(readme.find(text), std::string::npos) << "the README shows " << script;
        const std::string expected =
            Slurp((source / "tests" / "tools" / (std::string(session.name) + ".out")).string());
        const std::filesystem::path before = std::filesystem::current_path();
        for (const auto& [folder, name] :
             {std::pair{source, script}, std::pair{elsewhere, (source / script).string()}}) {
            SCOPED_TRACE(folder.string());
            std::filesystem::current_path(folder);
            ToolRun run = Quillstream("run " + Quote(name) + session.options);
            std::filesystem::current_path(before);
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(shown(run.out), expected);
        }
        for (const std::string& picture : session.pictures)
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(pictures) / picture))
                << picture;
    }
}

TEST(RunCommand, RunReportsTheFirstBadLineAndGoesOnWhenAsked) {
    const std::string cache = Scratch(L"run.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 2 --frames 4").code, 0);
    const std::string script = Scratch(L"bad.qss");
    std::ofstream(script) << "create A\n"
                             "set A filename \"" +
                                 cache +
                                 "\"\n"
                                 "call A UpdateFile\n"
                                 "frobnicate A\n"            // 4: unknown statement
                                 "call A FillRange 1\n"      // 5: too few arguments
                                 "call A FillRange one 2\n"  // 6: not a number
                                 "call A GetObject 1\n"
                                 "delete A\n"
                                 "call A Version\n"  // 9: the object is gone
                                 "set B radius 2\n"  // 10: no such node
                                 "open \"" +
                                 Scratch(L"none.scene") +
                                 "\"\n"                      // 11: missing file
                                 "call \"A\n"                // 12: open quote
                          << std::string(5000, 'x') << "\n"  // 13: too long
                          << "create A\ncreate A\n"          // 15: exists
                          << "call A FillAll\n";
    ToolRun first = Quillstream("run " + Quote(script));
    EXPECT_EQ(first.code, 1);
    EXPECT_EQ(first.out, "-> true\n");
    EXPECT_EQ(first.err, "quillstream run: line 4: unknown statement \"frobnicate\"\n");

    ToolRun all = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(all.code, 1);
    EXPECT_EQ(all.out, "-> true\n-> undefined\n-> false\n");
    std::vector<int> lines;
    std::istringstream err(all.err);
    for (std::string line; std::getline(err, line);) {
        EXPECT_EQ(line.rfind("quillstream run: line ", 0), 0u) << line;
        lines.push_back(std::atoi(line.c_str() + std::strlen("quillstream run: line ")));
    }
    EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 9, 10, 11, 12, 13, 15}));
    EXPECT_NE(all.err.find("FillRange takes 2 arguments, 1 given"), std::string::npos);
    EXPECT_NE(all.err.find("no node named \"A\""), std::string::npos);

    EXPECT_EQ(Quillstream("run " + Quote(Scratch(L"gone.qss"))).code, 1);
    EXPECT_EQ(Quillstream("run").code, 2);
}

TEST(RunCommand, RunDrivesNodesScenesTimeAndEsc) {
    const std::string cache = Scratch(L"scene-cache.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 2 --frames 4").code, 0);
    const std::string scene = Scratch(L"shot.scene");
    const std::string script = Scratch(L"scene.qss");
    std::ofstream(script) << "create A\n"
                             "set A filename \"" +
                                 cache +
                                 "\"\n"
                                 "call A updatefile\n"  // names compare without case
                                 "clone A B\n"
                                 "call A AddObject B\n"
                                 "call B AddObject A\n"  // A lists B: a loop
                                 "call A GetObject 1\n"
                                 "get A nodeList\n"
                                 "select B\n"
                                 "save \"" +
                                 scene +
                                 "\"\n"
                                 "delete A\n"
                                 "delete B\n"
                                 "open \"" +
                                 scene +
                                 "\"\n"
                                 "get B filename\n"
                                 "get A nodeList\n"
                                 "fps 25\n"
                                 "time 2f\n"
                                 "set A frameOffset 3\n"
                                 "get A frameOffset\n"
                                 "set A strength 0.5\n"
                                 "get A showGizmo\n"
                                 "render begin\n"
                                 "render end\n"
                                 "answer yes\n"
                                 "esc 1\n"
                                 "call A UpdateFile\n"  // joins the loaded cache: nothing is read
                                 "call A Reload\n";     // reads the file again: ESC cancels it
    ToolRun run = Quillstream("run " + Quote(script));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "-> true\n"
              "-> true\n"
              "-> false\n"
              "-> $B\n"
              "A.nodeList = #($B)\n"
              "B.filename = \"" +
                  cache +
                  "\"\n"
                  "A.nodeList = #($B)\n"
                  "A.frameOffset = 3\n"
                  "A.showGizmo = true\n"
                  "-> true\n"
                  "Quillstream: Saving file " +
                  cache +
                  " cancelled by user action.\n"
                  "-> true\n");
}

TEST(RunCommand, RunOpensRolloutsAndQueuesDialogAnswersNamingTheBadWord) {
    const std::string script = Scratch(L"panel.qss");
    std::ofstream(script) << "create A\n"
                             "press Cache 3081\n"  // 2: no rollouts open
                             "rollouts open B\n"   // 3: no node
                             "rollouts open A\n"
                             "press Kitchen 3081\n"     // 5: no such rollout
                             "spin Cache 1215 fast\n"   // 6: not a number
                             "rollouts frob\n"          // 7
                             "dialog spin 3117 2\n"     // 8: no press or esc at the end
                             "dialog esc press 1\n"     // 9: nothing after esc
                             "file select a.hmf\n"      // 10: neither open nor cancel
                             "choose Parameters x 1\n"  // 11: not a control id
                             "dialog press 3113 press 1\n"
                             "file cancel\n"
                             "create B\n"
                             "rollouts open B\n"  // A's rollouts close, B's open
                             "delete B\n"         // the panel lets go of B first
                             "show Cache 3091\n"  // 17: no rollouts open
                             "rollouts close\n";
    ToolRun all = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(all.code, 1);
    EXPECT_EQ(all.out, "");
    std::vector<int> lines;
    std::istringstream err(all.err);
    for (std::string line; std::getline(err, line);)
        lines.push_back(std::atoi(line.c_str() + std::strlen("quillstream run: line ")));
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 5, 6, 7, 8, 9, 10, 11, 17})) << all.err;
    for (const char* text :
         {"line 2: no rollouts are open: rollouts open NODE first", "line 3: no node named \"B\"",
          "line 5: no rollout titled \"Kitchen\"", "line 6: \"fast\" is not a number",
          "line 7: \"frob\" is not open or close", "line 8: usage: dialog [STEP...] press ID|esc",
          "line 9: \"press\" follows esc, which closes the dialog",
          "line 11: \"x\" is not a control id"})
        EXPECT_NE(all.err.find(text), std::string::npos) << text;

    // Pictures go to a folder made for them; a file in the way is refused on one line.
    const std::string folder = Scratch(L"pictures/of/session");
    std::ofstream(Scratch(L"empty.qss")) << "create A\nrollouts open A\n";
    ToolRun pictured = Quillstream("run " + Quote(Scratch(L"empty.qss")) + " " + kPictureOption +
                                   " " + Quote(folder));
    EXPECT_EQ(pictured.code, 0) << pictured.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    ToolRun blocked = Quillstream("run " + Quote(Scratch(L"empty.qss")) + " " + kPictureOption +
                                  " " + Quote(Scratch(L"empty.qss")));
    EXPECT_EQ(blocked.code, 1);
    EXPECT_TRUE(OneErrorLine(blocked, "quillstream run: "));
    // Each build's windows are pictured one way: the other option points at this one.
    ToolRun other = Quillstream("run " + Quote(Scratch(L"empty.qss")) + " " + kOtherPictureOption +
                                " " + Quote(folder));
    EXPECT_EQ(other.code, 2);
    EXPECT_TRUE(OneErrorLine(other, "quillstream run: "));
    EXPECT_NE(other.err.find(std::string(kPictureOption) + " DIR"), std::string::npos) << other.err;

    const std::string help = Quillstream("run --help").out;
    for (const char* word :
         {"--svg DIR", "rollouts open NODE", "press ROLLOUT ID", "spin ROLLOUT ID VALUE",
          "choose ROLLOUT ID LINE", "type ROLLOUT ID TEXT", "show ROLLOUT ID", "dialog [STEP...]",
          "file [select PATH"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(RunCommand, RunFindsRelativeNamesAsTheHostDoesAndSaysWhyALoadFailed) {
    // The script's folder holds shot.hmf and a sub-folder's cache; the working folder holds a
    // different shot.hmf, which a relative name must never reach.
    const std::filesystem::path root = qs_test::FsPath(qs_test::ScratchPath(L"relative"));
    std::filesystem::remove_all(root);
    for (const char* folder : {"scripts/caches", "work", "assets", "scenes"})
        std::filesystem::create_directories(root / folder);
    const auto make = [](const std::filesystem::path& p, const char* options) {
        ASSERT_EQ(Quillstream("make " + Quote(p.string()) + " " + options).code, 0) << p;
    };
    make(root / "scripts" / "shot.hmf", "--grid 2 --frames 4");
    make(root / "scripts" / "caches" / "sub.hmf", "--grid 2 --frames 5");
    make(root / "work" / "shot.hmf", "--grid 2 --frames 9");
    make(root / "assets" / "moved.hmf", "--grid 2 --frames 6");
    std::ofstream(root / "scripts" / "notes.hmf") << "not a cache\n";
    const std::string scene = (root / "scenes" / "shot.scene").string();
    std::ofstream(root / "scripts" / "load.qss")
        << "create A\n"
           "set A filename \"shot.hmf\"\n"  // beside the script
           "call A UpdateFile\n"
           "call A ObjectCount\n"
           "get A filename\n"
           "set A filename \"caches/sub.hmf\"\n"  // a folder of the script's
           "call A UpdateFile\n"
           "set A filename \"moved.hmf\"\n"  // in an asset folder
           "call A UpdateFile\n"
           "set A filename \"gone.hmf\"\n"  // 10: nowhere
           "call A UpdateFile\n"
           "set A filename \"notes.hmf\"\n"  // 12: not a cache
           "call A UpdateFile\n"
           "save \"" +
               scene +
               "\"\n"
               "set A filename \"shot.hmf\"\n"  // 15: the scene's folder now
               "call A UpdateFile\n"
               "call A Record\n";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root / "work");
    const std::string run =
        "run ../scripts/load.qss --asset-folder " + Quote((root / "assets").string());
    ToolRun plain = Quillstream(run);
    ToolRun strict = Quillstream(run + " --strict --keep-going");
    std::filesystem::current_path(before);

    const std::string shot = (root / "scripts" / "shot.hmf").lexically_normal().string();
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, "-> true\n-> 0\nA.filename = \"" + shot +
                             "\"\n-> true\n-> true\n-> false\n-> false\n-> false\n"
                             "Function not supported in Quillstream Reader\n-> false\n");
    // A load that loaded nothing says why, strict or not; strict fails the line, and any
    // other false result too.
    const std::string why[] = {
        "quillstream run: line 11: UpdateFile returned false: " +
            (root / "scripts" / "gone.hmf").lexically_normal().string() +
            " could not be opened for reading: No such file or directory\n",
        "quillstream run: line 13: UpdateFile returned false: " +
            (root / "scripts" / "notes.hmf").lexically_normal().string() +
            " is not a cache the plug-in can read: ",
        "quillstream run: line 16: UpdateFile returned false: " +
            (root / "scenes" / "shot.hmf").lexically_normal().string() + " could not be opened",
    };
    for (const std::string& text : why) {
        EXPECT_NE(plain.err.find(text), std::string::npos) << text << "\nin\n" << plain.err;
        EXPECT_NE(strict.err.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(strict.code, 1);
    EXPECT_NE(strict.err.find("line 17: Record returned false\n"), std::string::npos) << strict.err;
    EXPECT_EQ(std::count(strict.err.begin(), strict.err.end(), '\n'), 4) << strict.err;
}

TEST(RunCommand, RunRefusesValuesOutsideTheRangesItsHelpLists) {
    const std::string script = Scratch(L"ranges.qss");
    std::ofstream(script) << "create A\n"
                             "set A strength 5000\n"
                             "set A inType 9\n"
                             "set A timeType -4\n"
                             "set A radius inf\n"
                             "set A showEveryNFrames 0\n"
                             "set A frameScale -1\n"  // the ends of a range are in it
                             "set A strength 1000\n"
                             "call A Record\n"  // listener text without a line end
                             "set A notes \"say \\\"hi\\\" to C:\\\\x\"\n"
                             "get A notes\n"
                             "get A strength\n"
                             "help parameters\n"
                             "help functions\n"
                             "help controls cache\n"
                             "help controls Kitchen\n";
    ToolRun run = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "quillstream run: line 2: strength must lie between 0.001 and 1000 (\"5000\" given)\n"
              "quillstream run: line 3: inType must lie between 0 and 2 (\"9\" given)\n"
              "quillstream run: line 4: timeType must lie between 0 and 2 (\"-4\" given)\n"
              "quillstream run: line 5: \"inf\" is not a number\n"
              "quillstream run: line 6: showEveryNFrames must lie between 1 and 9999 (\"0\" "
              "given)\n"
              "quillstream run: line 16: no rollout titled \"Kitchen\"\n");
    for (const char* text :
         {"Reader\n-> false\nA.notes = \"say \"hi\" to C:\\x\"\n", "A.strength = 1000.000000\n",
          "\nstrength: float from 0.001 to 1000, default 1\n", "\nfilename: string, default \"\"\n",
          "\nframeTrackview: time in ticks, default 0\n", "\nuseViewport: bool, default false\n",
          "\nFillRange StartFrame:int EndFrame:int -> bool\n", "\nGetObject Index:index -> node\n",
          "\n3081 button \"Load\"\n", "\n3102 check box \"Keep File Handle\" (keepHandle)\n"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST(RunCommand, RunChecksADialogAnswerWhenItIsRead) {
    // An answer that is not text fails its own line; the open that shows the Missing Files
    // dialog is not disturbed by it.
    const std::string scene = Scratch(L"missing.scene");
    const std::string script = Scratch(L"answers.qss");
    std::ofstream(script) << "create A\n"
                             "set A filename \"" +
                                 Scratch(L"no-such-cache.hmf") +
                                 "\"\n"
                                 "save \"" +
                                 scene +
                                 "\"\n"
                                 "dialog type 3116 \"caf\xE9\" press 1\n"
                                 "file select \"\xFF.hmf\" cancel\n"
                                 "open \"" +
                                 scene +
                                 "\"\n"
                                 "get A filename\n";
    ToolRun run = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "quillstream run: line 4: \"caf\xE9\" is not UTF-8 text\n"
              "quillstream run: line 5: \"\xFF.hmf\" is not UTF-8 text\n");
    EXPECT_NE(run.out.find("A.filename = "), std::string::npos) << run.out;
}

TEST(RunCommand, SceneFilesNameThePathAndTheReason) {
    const std::string script = Scratch(L"scene.qss");
    const std::string missing = Scratch(L"missing.scene");
    const std::string folder = Scratch(L"folder.scene");
    std::filesystem::create_directory(qs_test::FsPath(qs_test::ScratchPath(L"folder.scene")));
    const std::string notScene = Scratch(L"text.scene");
    std::ofstream(notScene) << "not a scene\n";
    std::ofstream(script) << "create A\n"
                             "open \"" +
                                 missing +
                                 "\"\n"
                                 "merge \"" +
                                 notScene +
                                 "\"\n"
                                 "save \"" +
                                 folder + "\"\n";
    ToolRun r = Quillstream("run --keep-going " + Quote(script));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "quillstream run: line 2: " + missing +
                         " could not be opened for reading: No such file or directory\n"
                         "quillstream run: line 3: " +
                         notScene +
                         " could not be merged: not a scene file\n"
                         "quillstream run: line 4: " +
                         folder +
                         " could not be written: it exists and is not a regular file (a folder)\n");
}

// Every dialog (as handed to the user and as it closed) and every rollout (as it closed) a
// session showed is pictured once, named alike on both kinds of windows: the headless ones as
// SVG that parses, the system's as PNG that reads back and shows something drawn. The artist's
// session of the README goes through the open-file dialog; the other through a load by
// script, the Fill, Flush and Support dialogs and every rollout.
TEST(RunCommand, RunPicturesEveryDialogAndRolloutTheSessionShowed) {
    const std::filesystem::path examples(QS_EXAMPLES_DIR);
    const std::string script = Scratch(L"scripted.qss");
    std::ofstream(script) << "create Wave01\n"
                          << "set Wave01 filename " << Quote((examples / "wave.hmf").string())
                          << "\ncall Wave01 UpdateFile\n"
                             "rollouts open Wave01\n"
                             "dialog press 3114 spin 3117 2 spin 3119 5 press 1\n"
                             "press Cache 3093\n"
                             "dialog esc\n"
                             "press Cache 3086\n"
                             "dialog press 1\n"
                             "press About 3079\n"
                             "rollouts close\n";
    const std::vector<std::string> rollouts = {"Wave01-Parameters-rollout",
                                               "Wave01-Adaptive-rollout", "Wave01-Cache-rollout",
                                               "Wave01-Statistics-rollout", "Wave01-About-rollout"};
    const struct {
        std::string script;
        std::vector<std::string> dialogs;
    } sessions[] = {
        {(examples / "dialogs.qss").string(), {"Open", "Fill-Cache", "Flush-Cache"}},
        {script, {"Fill-Cache", "Flush-Cache", "Quillstream-Support"}},
    };
    const std::string extension = std::string(".") + (kPictureOption + 2);
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.script);
        const std::string folder = Scratch(L"pictures");
        std::filesystem::remove_all(folder);
        ToolRun run = Quillstream("run " + Quote(session.script) + " " + kPictureOption + " " +
                                  Quote(folder));
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<std::string> expected;
        auto add = [&](const std::string& what) {
            char number[8];
            std::snprintf(number, sizeof number, "%02zu-", expected.size() + 1);
            expected.push_back(number + what + extension);
        };
        for (const std::string& dialog : session.dialogs) {
            add(dialog + "-dialog-opened");
            add(dialog + "-dialog-closed");
        }
        for (const std::string& rollout : rollouts)
            add(rollout);
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            written.push_back(entry.path().filename().string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expected);

        for (const std::string& name : written) {
            std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            std::string error;
            if (extension == ".svg") {
                EXPECT_TRUE(qs_test::ParseXml(bytes, error)) << name << ": " << error;
                continue;
            }
            const std::optional<png::Image> image = qs_test::ReadPng(bytes, error);
            ASSERT_TRUE(image) << name << ": " << error;
            EXPECT_GE(image->width, 100u) << name;
            EXPECT_GE(image->height, 50u) << name;
            EXPECT_FALSE(qs_test::IsBlank(*image)) << name;
        }
    }
}
