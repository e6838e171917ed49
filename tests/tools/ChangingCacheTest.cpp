// Two processes on one cache: a player holds it while another process replaces it with our
// writer (a rename over its name), deletes it, cuts it or overwrites bytes of it in place.
// Every frame the player reports is one that one of the two versions holds, or a clear
// failure; the player never crashes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ToolProcess.h"

using namespace qs_test;

namespace {

std::filesystem::path Fs(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

int RunTool(const std::string& args) {
    return Process(QuillstreamLine(args), Scratch(L"run.out"), Scratch(L"run.err")).Wait();
}

std::vector<nlohmann::json> JsonLines(const std::string& path) {
    std::ifstream in(Fs(path));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return lines;
}

// The vertex hash of every sample of `file`, by sample index.
std::map<int, std::string> VertexHashes(const std::string& file) {
    const std::string out = Scratch(L"hashes.out");
    EXPECT_EQ(Process(QuillstreamLine("play " + Quote(file) + " --json-lines"), out,
                      Scratch(L"hashes.err"))
                  .Wait(),
              0);
    std::map<int, std::string> hashes;
    for (const nlohmann::json& j : JsonLines(out))
        if (j.contains("index") && j.value("built", false))
            hashes[j["index"].get<int>()] = j["hash"]["verts"].get<std::string>();
    return hashes;
}

constexpr const char* kGrid = " --grid 48 --frames 24";
constexpr const char* kOtherGrid = " --grid 48 --frames 25";

}  // namespace

TEST(ChangingCache, APlayersFramesStayWholeWhileAnotherProcessChangesTheCache) {
    const std::string a = Scratch(L"version-a.hmf"), b = Scratch(L"version-b.hmf");
    ASSERT_EQ(RunTool("make " + Quote(a) + kGrid), 0);
    // The same layout one sample longer, the wave's cycle over 25 frames: every sample after
    // the first has other vertices, its record and block where the first version has them.
    ASSERT_EQ(RunTool("make " + Quote(b) + kOtherGrid), 0);
    const std::map<int, std::string> hashA = VertexHashes(a), hashB = VertexHashes(b);
    ASSERT_EQ(hashA.size(), 24u);
    ASSERT_EQ(hashB.size(), 25u);
    for (int index = 1; index < 24; ++index)
        ASSERT_NE(hashB.at(index), hashA.at(index)) << index;

    const std::string played = Scratch(L"played.hmf");
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(Fs(path), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string bytesB = bytesOf(b);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"replaced by make", [&] { EXPECT_EQ(RunTool("make " + Quote(played) + kOtherGrid), 0); }},
        {"deleted",
         [&] {
             std::error_code ec;
             EXPECT_TRUE(std::filesystem::remove(Fs(played), ec)) << ec.message();
         }},
        {"cut",
         [&] {
             std::error_code ec;
             std::filesystem::resize_file(Fs(played), bytesB.size() / 3, ec);
             EXPECT_FALSE(ec) << ec.message();
         }},
        {"overwritten in place",
         [&] {
             // The other version's bytes, a piece at a time, while the player reads.
             std::fstream f(Fs(played), std::ios::in | std::ios::out | std::ios::binary);
             for (size_t at = 0; at < bytesB.size(); at += 4096) {
                 f.seekp(static_cast<std::streamoff>(at));
                 f.write(bytesB.data() + at,
                         static_cast<std::streamsize>(std::min<size_t>(4096, bytesB.size() - at)));
                 f.flush();
                 std::this_thread::sleep_for(std::chrono::microseconds(200));
             }
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        std::filesystem::remove(Fs(played), ec);
        std::filesystem::copy_file(Fs(a), Fs(played), ec);
        ASSERT_FALSE(ec) << ec.message();
        // A file of its own: the last player's lines are not this one's.
        const std::string out = Scratch(L"player-" + std::to_wstring(&c - changes) + L".out");
        // Frames past the cache repeat it: the player reads the cache again and again.
        Process player(QuillstreamLine("play " + Quote(played) +
                                       " --json-lines --from 0 --to 3000 --out repeat"),
                       out, Scratch(L"player.err"));
        // Changed once the player has loaded the cache and built a frame from it (a program
        // starts slowly under Wine).
        const auto startBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (JsonLines(out).size() < 2 && player.Running() &&
               std::chrono::steady_clock::now() < startBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(player.Running()) << "the player ended before the cache changed";
        c.change();
        const int code = player.Wait();
        EXPECT_TRUE(code == 0 || code == 1) << "the player ended with " << code;

        int whole = 0, failed = 0;
        bool summary = false;
        for (const nlohmann::json& j : JsonLines(out)) {
            ASSERT_FALSE(j.is_discarded()) << "a line that is not JSON";
            if (j.contains("summary")) {
                summary = true;
                continue;
            }
            const int index = j["index"].get<int>();
            if (!j["built"].get<bool>() || j["failed"].get<bool>()) {
                ++failed;
                continue;
            }
            const std::string hash = j["hash"]["verts"].get<std::string>();
            EXPECT_TRUE(hash == hashA.at(index) || hash == hashB.at(index))
                << "frame at " << j["sceneTime"] << ": sample " << index << " is neither version's";
            ++whole;
        }
        EXPECT_TRUE(summary) << "the player did not finish";
        EXPECT_GT(whole, 0);
        std::cout << "[ " << c.name << " ] " << whole << " whole frames, " << failed << " failed\n";
    }
}
