// `quillstream export FILE --format obj|pc2 --output PATH [--from F] [--to G] [eval options]`:
// the object's mesh at every scene frame of a range, for other tools: one Wavefront OBJ per
// frame (positions, texture coordinates where the mesh has them, faces), or one Point Cache 2
// file of every frame's vertex positions. Every file is written under a temporary name and
// renamed when complete.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "AtomicFile.h"
#include "Command.h"
#include "EvalSession.h"
#include "ProgressBar.h"
#include "host/Mesh.h"
#include "host/Platform.h"

namespace quillstream {
namespace {

enum class ExportFormat { Obj, Pc2 };

struct ExportCommandOptions {
    EvalOptions eval;
    ExportFormat format = ExportFormat::Obj;
    std::string out;
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
};

constexpr const char* kFramePlaceholder = "####";

// PATH with its "####" replaced by the frame number, four digits at least.
std::string FramePath(const std::string& pattern, std::int64_t frame) {
    const size_t at = pattern.find(kFramePlaceholder);
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + fmt::format("{:04d}", frame) +
           pattern.substr(at + std::strlen(kFramePlaceholder));
}

void WriteObj(std::ostream& out, const Mesh& mesh, const std::string& source, std::int64_t frame) {
    out << "# " << source << ", scene frame " << frame << "\n";
    const Point3* v = mesh.getVertPtr();
    for (int i = 0; i < mesh.getNumVerts(); ++i)
        out << "v " << FloatText(v[i].x) << " " << FloatText(v[i].y) << " " << FloatText(v[i].z)
            << "\n";
    // Texture coordinates only where every face has its texture face.
    const bool mapped = mesh.getNumTVerts() > 0 && mesh.getNumTVFaces() == mesh.getNumFaces();
    if (mapped) {
        const Point3* tv = mesh.getTVertPtr();
        for (int i = 0; i < mesh.getNumTVerts(); ++i)
            out << "vt " << FloatText(tv[i].x) << " " << FloatText(tv[i].y) << "\n";
    }
    const MeshFace* f = mesh.getFacePtr();
    const TVFace* tf = mesh.getTVFacePtr();
    for (int i = 0; i < mesh.getNumFaces(); ++i) {
        out << "f";
        for (int k = 0; k < 3; ++k) {
            out << " " << std::uint64_t{f[i].v[k]} + 1;
            if (mapped)
                out << "/" << std::uint64_t{tf[i].t[k]} + 1;
        }
        out << "\n";
    }
}

void PutU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutF32(std::string& b, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(b, bits);
}

// The Point Cache 2 header: signature, version 1, points, start frame, sample rate, samples.
std::string Pc2Header(std::uint32_t points, float startFrame, std::uint32_t samples) {
    std::string b("POINTCACHE2", 11);
    b += '\0';
    PutU32(b, 1);
    PutU32(b, points);
    PutF32(b, startFrame);
    PutF32(b, 1.0f);  // one sample a frame
    PutU32(b, samples);
    return b;
}

int RunExport(const ExportCommandOptions& o) {
    const std::string who = "quillstream export";
    EvalSession session(o.eval);
    if (!session.Open(who))
        return kExitFailure;
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (const int code =
            ResolveFrameRange(who, session, o.eval.file, o.from, o.to, "export", first, last);
        code != kExitOk)
        return code;
    const std::int64_t count = last - first + 1;
    if (o.format == ExportFormat::Obj && count > 1 &&
        o.out.find(kFramePlaceholder) == std::string::npos) {
        std::cerr << who << ": --output needs " << kFramePlaceholder
                  << " for the frame number when more than one frame is exported\n";
        return kExitUsage;
    }
    if (o.format == ExportFormat::Pc2 && count > INT32_MAX) {
        std::cerr << who << ": a PC2 file holds at most " << INT32_MAX << " samples\n";
        return kExitUsage;
    }

    ProgressBar progress(platform::StderrIsTerminal(), count, "frames");
    const Mesh& mesh = session.EvalMesh();
    std::unique_ptr<AtomicFile> pc2;
    int points = -1;
    TimeValue t = 0;
    FrameToTime(first, t);
    session.BeginRun(t);
    for (std::int64_t f = first; f <= last; ++f) {
        FrameToTime(f, t);
        session.Evaluate(t);
        if (o.format == ExportFormat::Obj) {
            const std::string path = FramePath(o.out, f);
            AtomicFile file(path);
            if (!file.Open()) {
                progress.Clear();
                std::cerr << who << ": " << path
                          << " could not be opened for writing: " << SystemReason(errno) << "\n";
                return kExitFailure;
            }
            WriteObj(file.Stream(), mesh, o.eval.file, f);
            std::string error;
            if (!file.Commit(error)) {
                progress.Clear();
                std::cerr << who << ": " << path << ": " << error << "\n";
                return kExitFailure;
            }
        } else {
            if (!pc2) {
                points = mesh.getNumVerts();
                pc2 = std::make_unique<AtomicFile>(o.out);
                if (!pc2->Open()) {
                    progress.Clear();
                    std::cerr << who << ": " << o.out
                              << " could not be opened for writing: " << SystemReason(errno)
                              << "\n";
                    return kExitFailure;
                }
                const std::string header =
                    Pc2Header(static_cast<std::uint32_t>(points), static_cast<float>(first),
                              static_cast<std::uint32_t>(count));
                pc2->Stream().write(header.data(), static_cast<std::streamsize>(header.size()));
            } else if (mesh.getNumVerts() != points) {
                // The temporary file goes with `pc2`.
                progress.Clear();
                std::cerr << who << ": frame " << f << " has " << mesh.getNumVerts()
                          << " vertices where frame " << first << " has " << points
                          << "; a PC2 file holds one vertex count for every sample\n";
                return kExitFailure;
            }
            std::string sample;
            sample.reserve(static_cast<size_t>(points) * 12);
            const Point3* v = mesh.getVertPtr();
            for (int i = 0; i < points; ++i) {
                PutF32(sample, v[i].x);
                PutF32(sample, v[i].y);
                PutF32(sample, v[i].z);
            }
            pc2->Stream().write(sample.data(), static_cast<std::streamsize>(sample.size()));
        }
        progress.Update(f - first + 1);
    }
    FrameToTime(last, t);
    session.EndRun(t);
    progress.Clear();
    if (pc2) {
        std::string error;
        if (!pc2->Commit(error)) {
            std::cerr << who << ": " << o.out << ": " << error << "\n";
            return kExitFailure;
        }
    }
    std::cout << "Exported " << count << (count == 1 ? " frame" : " frames") << " (" << first
              << " to " << last << ") to " << o.out << "\n";
    return kExitOk;
}

}  // namespace

Command AddExportCommand(CLI::App& parent) {
    auto o = std::make_shared<ExportCommandOptions>();
    CLI::App* app = parent.add_subcommand(
        "export", "Write the mesh of every frame of a range as OBJ files or one PC2 file");
    AddEvalOptions(*app, o->eval);
    // Nothing here reports the mesh's hashes.
    o->eval.hashes = false;
    const std::map<std::string, ExportFormat> formats{{"obj", ExportFormat::Obj},
                                                      {"pc2", ExportFormat::Pc2}};
    app->add_option("--format", o->format, "obj (one file per frame) or pc2 (one point cache)")
        ->required()
        ->transform(CLI::CheckedTransformer(formats));
    // Not --out: the evaluation options' --out says what plays after the cache.
    app->add_option("-o,--output", o->out,
                    "The file to write; for obj, #### stands for the frame number")
        ->required();
    app->add_option("--from", o->from, "First scene frame (default: where the cache starts)");
    app->add_option("--to", o->to, "Last scene frame (default: where the cache ends)");
    return {app, [o] { return RunExport(*o); }};
}

}  // namespace quillstream
