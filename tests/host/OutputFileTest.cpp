// Files written under a user's name: whole or not at all, through a temporary file of their
// own, never over what is not a regular file, and never left behind by an interrupt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/OutputFile.h"
#include "host/TextConvert.h"
#include "tests/support/TestHost.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::string Slurp(const std::wstring& path) {
    std::ifstream in(qs_test::FsPath(path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every name in the scratch folder.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir())))
        names.push_back(e.path().filename().string());
    return names;
}

void Put(const std::wstring& path, const std::string& text) {
    std::ofstream(qs_test::FsPath(path), std::ios::binary) << text;
}

TEST(OutputFile, TheNameHoldsTheOldFileUntilTheNewOneIsWhole) {
    const std::wstring path = qs_test::ScratchPath(L"out.txt");
    Put(path, "old");
    {
        OutputFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("new and longer"));
        // Written beside it, under a name of its own.
        EXPECT_EQ(Slurp(path), "old");
        EXPECT_EQ(Names().size(), 2u);
        ASSERT_TRUE(file.Commit()) << WideToUtf8(file.ErrorText());
    }
    EXPECT_EQ(Slurp(path), "new and longer");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});

    // Abandoned before its commit: the old file stays, the temporary file goes.
    {
        OutputFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("half"));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(Slurp(path), "new and longer");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, RefusesNamesThatAreNotRegularFilesAndSaysWhy) {
    const std::wstring dir = qs_test::ScratchPath(L"folder");
    std::filesystem::create_directory(qs_test::FsPath(dir));
    struct Case {
        std::wstring path;
        std::wstring reason;
    };
    std::vector<Case> cases = {
        {dir, L"it exists and is not a regular file (a folder)"},
        {qs_test::ScratchPath(L"no/such/out.txt"), L""},
    };
#ifndef _WIN32
    const std::wstring fifo = qs_test::ScratchPath(L"fifo");
    ASSERT_EQ(mkfifo(WideToUtf8(fifo).c_str(), 0600), 0);
    const std::wstring victim = qs_test::ScratchPath(L"victim");
    Put(victim, "keep");
    const std::wstring link = qs_test::ScratchPath(L"link");
    std::filesystem::create_symlink(qs_test::FsPath(victim), qs_test::FsPath(link));
    cases.push_back({fifo, L"it exists and is not a regular file (a device, pipe or socket)"});
    cases.push_back({link, L"it exists and is not a regular file (a symbolic link)"});
#endif
    for (const Case& c : cases) {
        OutputFile file(c.path);
        EXPECT_FALSE(file.Open() && file.Write("x") && file.Commit()) << WideToUtf8(c.path);
        EXPECT_EQ(file.ErrorText().rfind(c.path + L" could not be written: ", 0), 0u)
            << WideToUtf8(file.ErrorText());
        if (!c.reason.empty()) {
            EXPECT_EQ(file.Reason(), c.reason);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(qs_test::FsPath(dir)));
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(lstat(WideToUtf8(fifo).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(qs_test::FsPath(link)));
    EXPECT_EQ(Slurp(victim), "keep");
#endif
    for (const std::string& name : Names())
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
}

#ifndef _WIN32
// A process interrupted while it writes leaves neither its temporary files nor the names.
TEST(OutputFile, AnInterruptRemovesTheTemporaryFiles) {
    const std::wstring first = qs_test::ScratchPath(L"a.txt");
    const std::wstring second = qs_test::ScratchPath(L"b.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile a(first);
        OutputFile b(second);
        const bool written = a.Open() && a.Write("a") && a.Close() && b.Open() && b.Write("b");
        if (written && Names().size() == 2)
            raise(SIGINT);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(Names().empty());
}
#endif

#ifndef _WIN32
// Before: a file grown past the process's file-size limit ended the process (SIGXFSZ) and left
// its temporary file.
TEST(OutputFile, AFileSizeLimitFailsTheWriteAndRemovesTheTemporaryFile) {
    const std::wstring path = qs_test::ScratchPath(L"big.bin");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile file(path);
        const std::string bytes(8192, 'x');
        const bool written = file.Open() && file.Write(bytes) && file.Commit();
        const bool said = file.ErrorText() == path + L" could not be written: File too large";
        _exit(!written && said && Names().empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// Before: the Python writer's temporary name grew with the name and passed the system's limit
// of 255 bytes for a name of 254.
TEST(OutputFile, TemporaryNamesFitWhateverTheNamesLength) {
    for (const std::wstring& name :
         {std::wstring(251, L'a') + L".bin", std::wstring(125, L'\u00e9') + L".bin"}) {
        const std::wstring path = qs_test::ScratchPath(name);
        OutputFile file(path);
        ASSERT_TRUE(file.Open()) << WideToUtf8(file.ErrorText());
        ASSERT_TRUE(file.Write("head and rest") && file.Commit()) << WideToUtf8(file.ErrorText());
        EXPECT_EQ(Slurp(path), "head and rest");
        std::filesystem::remove(qs_test::FsPath(path));
    }
}

// A head known only at the end is written over the start; later writes go on at the end.
TEST(OutputFile, WriteAtRewritesTheStart) {
    const std::wstring path = qs_test::ScratchPath(L"head.bin");
    OutputFile file(path);
    ASSERT_TRUE(file.Open() && file.Write("xxxx-body"));
    const unsigned char head[] = {'H', 'E', 'A', 'D'};
    ASSERT_TRUE(file.WriteAt(0, head) && file.Write("-end") && file.Commit());
    EXPECT_EQ(Slurp(path), "HEAD-body-end");
}

TEST(OutputFile, WriteOutputFileNamesTheFileThatCouldNotBeWritten) {
    const std::wstring path = qs_test::ScratchPath(L"whole.bin");
    const unsigned char bytes[] = {1, 2, 3};
    std::wstring error;
    ASSERT_TRUE(WriteOutputFile(path, bytes, error));
    EXPECT_EQ(Slurp(path), std::string("\1\2\3", 3));
    const std::wstring nowhere = qs_test::ScratchPath(L"none/whole.bin");
    EXPECT_FALSE(WriteOutputFile(nowhere, bytes, error));
    EXPECT_EQ(error.rfind(nowhere + L" could not be written: ", 0), 0u) << WideToUtf8(error);
}

}  // namespace
