// Writes the seed corpus of the shot fuzzer: a small OBJ of every statement form the reader
// knows, and a PC2 and an MDD of a few samples.
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void PutU32(std::string& b, std::uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Three points over two samples, in the byte order asked.
void PutSamples(std::string& b, bool bigEndian) {
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 9; ++i)
            PutU32(b, std::bit_cast<std::uint32_t>(0.5f * static_cast<float>(i + s)), bigEndian);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string obj =
        "# seed\no a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0 0\nvt 1 1\nvn 0 0 1\n"
        "s 1\nf 1/1/1 2/2/1 3/3/1 4/1/1\ns off\nf -4//1 -3//1 -2//1\nf 1 2 3\nl 1 2\n";
    std::string pc2("POINTCACHE2", 12);
    PutU32(pc2, 1, false);
    PutU32(pc2, 3, false);
    PutU32(pc2, std::bit_cast<std::uint32_t>(1.0f), false);
    PutU32(pc2, std::bit_cast<std::uint32_t>(0.5f), false);
    PutU32(pc2, 2, false);
    PutSamples(pc2, false);
    std::string mdd;
    PutU32(mdd, 2, true);
    PutU32(mdd, 3, true);
    PutU32(mdd, std::bit_cast<std::uint32_t>(0.0f), true);
    PutU32(mdd, std::bit_cast<std::uint32_t>(1.0f / 24), true);
    PutSamples(mdd, true);
    const bool ok = Write(dir + "/quad.obj", obj) && Write(dir + "/two-samples.pc2", pc2) &&
                    Write(dir + "/two-frames.mdd", mdd);
    return ok ? 0 : 1;
}
