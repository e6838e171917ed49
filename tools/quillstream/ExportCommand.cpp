// `quillstream export FILE --format obj|pc2 --output PATH [--from F] [--to G] [eval options]`:
// the object's mesh at every scene frame of a range, for other tools: one Wavefront OBJ per
// frame (positions, texture coordinates where the mesh has them, faces), or one Point Cache 2
// file of every frame's vertex positions. Frames that show no sample are left out of an OBJ
// export and refuse a PC2 one; a frame whose sample cannot be built fails the export. Files
// take their names only once every frame has been written, so a failed export leaves none.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Command.h"
#include "ProgressBar.h"
#include "SessionOptions.h"
#include "host/Mesh.h"
#include "host/OutputFile.h"
#include "host/Platform.h"
#include "host/TextConvert.h"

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

std::string ObjText(const Mesh& mesh, const std::string& source, std::int64_t frame) {
    std::ostringstream out;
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
    return out.str();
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

// The files of one export, written as the frames are evaluated and named only at the end.
class ExportFiles {
public:
    ExportFiles(const ExportCommandOptions& o, std::int64_t first, std::int64_t count)
        : o_(o), first_(first), count_(count) {}

    // Writes the frame's mesh; false with `error` set when it cannot be.
    bool Add(std::int64_t frame, const Mesh& mesh, std::string& error) {
        if (o_.format == ExportFormat::Obj) {
            auto file = std::make_unique<OutputFile>(WidePath(FramePath(o_.out, frame)));
            if (!file->Open() || !file->Write(ObjText(mesh, o_.eval.file, frame)) ||
                !file->Close()) {
                error = WideToUtf8(file->ErrorText());
                return false;
            }
            objs_.push_back(std::move(file));
            return true;
        }
        if (!pc2_) {
            points_ = mesh.getNumVerts();
            firstFrame_ = frame;
            pc2_ = std::make_unique<OutputFile>(WidePath(o_.out));
            const std::string header =
                Pc2Header(static_cast<std::uint32_t>(points_), static_cast<float>(first_),
                          static_cast<std::uint32_t>(count_));
            if (!pc2_->Open() || !pc2_->Write(header)) {
                error = WideToUtf8(pc2_->ErrorText());
                return false;
            }
        } else if (mesh.getNumVerts() != points_) {
            error = "frame " + std::to_string(frame) + " has " +
                    std::to_string(mesh.getNumVerts()) + " vertices where frame " +
                    std::to_string(firstFrame_) + " has " + std::to_string(points_) +
                    "; a PC2 file holds one vertex count for every sample";
            return false;
        }
        std::string sample;
        sample.reserve(static_cast<size_t>(points_) * 12);
        const Point3* v = mesh.getVertPtr();
        for (int i = 0; i < points_; ++i) {
            PutF32(sample, v[i].x);
            PutF32(sample, v[i].y);
            PutF32(sample, v[i].z);
        }
        if (!pc2_->Write(sample)) {
            error = WideToUtf8(pc2_->ErrorText());
            return false;
        }
        return true;
    }

    bool Empty() const { return objs_.empty() && !pc2_; }

    // Gives every file its name; false with `error` set when one cannot take it.
    bool Commit(std::string& error) {
        if (pc2_)
            objs_.push_back(std::move(pc2_));
        for (const std::unique_ptr<OutputFile>& file : objs_)
            if (!file->Commit()) {
                error = WideToUtf8(file->ErrorText());
                return false;
            }
        return true;
    }

private:
    const ExportCommandOptions& o_;
    std::int64_t first_;
    std::int64_t count_;
    std::vector<std::unique_ptr<OutputFile>> objs_;
    std::unique_ptr<OutputFile> pc2_;
    int points_ = -1;
    std::int64_t firstFrame_ = 0;
};

// A usage error in the output path, or empty.
std::string OutputPathProblem(const ExportCommandOptions& o, std::int64_t count) {
    const size_t at = o.out.find(kFramePlaceholder);
    if (at != std::string::npos && o.out.find(kFramePlaceholder, at + 1) != std::string::npos)
        return std::string("--output holds ") + kFramePlaceholder +
               " more than once; it stands for the frame number in one place";
    if (o.format == ExportFormat::Obj && count > 1 && at == std::string::npos)
        return std::string("--output needs ") + kFramePlaceholder +
               " for the frame number when more than one frame is exported";
    if (o.format == ExportFormat::Pc2 && count > INT32_MAX)
        return "a PC2 file holds at most " + std::to_string(INT32_MAX) + " samples";
    return {};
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
    if (const std::string problem = OutputPathProblem(o, count); !problem.empty()) {
        PrintError(who, problem);
        return kExitUsage;
    }

    const std::vector<std::string> inputs = CacheInputFiles(o.eval.file);
    const bool numbered =
        o.format == ExportFormat::Obj && o.out.find(kFramePlaceholder) != std::string::npos;
    for (std::int64_t f = first; f <= (numbered ? last : first); ++f)
        if (const std::string over = OutputOverInput(FramePath(o.out, f), inputs); !over.empty()) {
            PrintError(who, over);
            return kExitUsage;
        }

    // Written as asked, but text under a cache's name would be taken for a cache.
    if (o.format == ExportFormat::Obj && (o.out.ends_with(".hmf") || o.out.ends_with(".HMF")))
        PrintError(who, "warning: " + o.out +
                            ": OBJ text under a cache's extension (.hmf); .obj names it for "
                            "other tools");

    ProgressBar progress(platform::StderrIsTerminal(), count, "frames");
    const auto fail = [&](const std::string& message) {
        progress.Clear();
        PrintError(who, message + "; nothing was written");
        return kExitFailure;
    };
    ExportFiles files(o, first, count);
    std::vector<std::int64_t> skipped;
    TimeValue t = 0;
    FrameToTime(first, t);
    session.BeginRun(t);
    for (std::int64_t f = first; f <= last; ++f) {
        FrameToTime(f, t);
        const FrameReport r = session.Evaluate(t);
        if (r.Failed())
            return fail("frame " + std::to_string(f) + ": the sample of entry " +
                        std::to_string(r.index) + session.BuildFailureReason(r.index));
        if (!r.shows) {
            // An OBJ of nothing would stand for a frame that is not there.
            if (o.format == ExportFormat::Pc2)
                return fail("frame " + std::to_string(f) +
                            " shows no sample of the cache (--in and --out hide what lies "
                            "outside it), and a PC2 file needs one for every frame");
            skipped.push_back(f);
        } else if (std::string error; !files.Add(f, session.EvalMesh(), error)) {
            return fail(error);
        }
        progress.Update(f - first + 1);
    }
    FrameToTime(last, t);
    session.EndRun(t);
    progress.Clear();
    if (files.Empty())
        return fail("no frame from " + std::to_string(first) + " to " + std::to_string(last) +
                    " shows a sample of the cache");
    if (std::string error; !files.Commit(error)) {
        PrintError(who, error);
        return kExitFailure;
    }
    const std::int64_t written = count - static_cast<std::int64_t>(skipped.size());
    std::cout << "Exported " << written << (written == 1 ? " frame" : " frames") << " (" << first
              << " to " << last << ") to " << o.out << "\n";
    if (!skipped.empty())
        std::cout << "Not exported: " << FrameListText(skipped)
                  << (skipped.size() == 1 ? " shows" : " show")
                  << " no sample of the cache (--in and --out hide what lies outside it)\n";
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
    Choice(
        app->add_option("--format", o->format, "obj (one file per frame) or pc2 (one point cache)"),
        {{"obj", static_cast<int>(ExportFormat::Obj)},
         {"pc2", static_cast<int>(ExportFormat::Pc2)}})
        ->required();
    // Not --out: the evaluation options' --out says what plays after the cache.
    app->add_option("-o,--output", o->out,
                    "The file to write; for obj, #### stands for the frame number")
        ->required();
    Whole(
        app->add_option("--from", o->from,
                        "First scene frame (default: the first that shows a sample of the cache)"));
    Whole(app->add_option("--to", o->to,
                          "Last scene frame (default: the last that shows a sample of the cache)"));
    return {app, [o] { return RunExport(*o); }};
}

}  // namespace quillstream
