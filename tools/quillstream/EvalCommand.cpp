// `quillstream eval FILE (--time TICKS | --frame F) [options] [--json] [--dump-verts]`: builds
// the object's mesh for one scene time as the host's mesh request does and describes it.
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>

#include "Command.h"
#include "SessionOptions.h"
#include "host/Mesh.h"

namespace quillstream {
namespace {

// Filled by CLI11 while the command line is parsed and read only afterwards by RunEval, through
// the shared pointer that the run lambda in AddEvalCommand holds.
struct EvalCommandOptions {
    EvalOptions eval;
    SceneTimeOptions when;
    bool json = false;
    bool dumpVerts = false;
};

// The frame is computed in floating point, so a scene time between two frames prints a fractional
// frame. The entry line tells apart three outcomes: a build from the sample, a failed build, and
// no build at all. An empty validity prints "never" instead of a range.
void PrintText(const FrameReport& r, const Mesh& mesh, int sceneFps, bool dumpVerts) {
    const double frame = static_cast<double>(r.sceneTime) / GetTicksPerFrame();
    std::cout << "Scene time: " << r.sceneTime << " (frame " << DoubleText(frame) << " at "
              << sceneFps << " fps)\n"
              << "Cache time: " << r.cacheTime << "\n"
              << "Entry: " << r.index
              << (r.built      ? " (the mesh was built from its sample)\n"
                  : r.Failed() ? " (its sample could not be built)\n"
                               : " (no sample was built)\n")
              << "Valid: "
              << (r.validity.Empty()
                      ? std::string("never")
                      : TimeText(r.validity.Start()) + " to " + TimeText(r.validity.End()))
              << "\n"
              << "Mesh: " << r.numVerts << " vertices, " << r.numFaces << " faces, " << r.numTVerts
              << " texture vertices\n"
              << "Bounds: " << PointText(r.bounds.pmin) << " to " << PointText(r.bounds.pmax)
              << "\n"
              << "Hashes: verts " << HashText(r.hashes.verts) << ", faces "
              << HashText(r.hashes.faces) << ", tverts " << HashText(r.hashes.tverts)
              << ", tvFaces " << HashText(r.hashes.tvFaces) << "\n";
    // The vertex dump comes after the summary and reads the mesh's vertices directly, printing one
    // "x y z" line per vertex.
    if (!dumpVerts)
        return;
    const Point3* p = mesh.getVertPtr();
    for (int i = 0; i < mesh.getNumVerts(); ++i)
        std::cout << FloatText(p[i].x) << " " << FloatText(p[i].y) << " " << FloatText(p[i].z)
                  << "\n";
}

int RunEval(const EvalCommandOptions& o) {
    const std::string who = "quillstream eval";
    EvalSession session(o.eval);
    TimeValue t = 0;
    // The time is resolved before the session opens, so a bad --time or --frame gives the usage
    // exit without loading the file.
    if (!ResolveSceneTime(who, o.when, t))
        return kExitUsage;
    if (!session.Open(who))
        return kExitFailure;

    // BeginRun and EndRun take the same t and bracket the single Evaluate.
    session.BeginRun(t);
    const FrameReport r = session.Evaluate(t);
    // The mesh is printed before EndRun, so the output describes the mesh this Evaluate produced.
    const Mesh& mesh = session.EvalMesh();
    if (o.json)
        std::cout << FrameJson(r, false, o.dumpVerts ? &mesh : nullptr) << "\n";
    else
        PrintText(r, mesh, o.eval.sceneFps, o.dumpVerts);
    session.EndRun(t);
    // The report is printed even when the build failed. Stdout is flushed first so the report
    // comes out ahead of the error message.
    if (r.Failed()) {
        std::cout << std::flush;
        PrintError(who, "the sample of entry " + std::to_string(r.index) +
                            session.BuildFailureReason(r.index));
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

// The options live in a shared pointer because CLI11 writes into their fields after this function
// returns. The run lambda keeps them alive until the command runs.
Command AddEvalCommand(CLI::App& parent) {
    auto o = std::make_shared<EvalCommandOptions>();
    CLI::App* app = parent.add_subcommand(
        "eval", "Build the mesh for one scene time as the host does and describe it");
    AddEvalOptions(*app, o->eval);
    AddSceneTimeOptions(*app, o->when);
    app->add_flag("--json", o->json, "Print one JSON object instead of text lines");
    app->add_flag("--dump-verts", o->dumpVerts, "Also print every vertex of the mesh");
    return {app, [o] { return RunEval(*o); }};
}

}  // namespace quillstream
