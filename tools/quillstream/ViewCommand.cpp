// `quillstream view FILE (--time TICKS | --frame F) [eval options] --svg OUT`: draws the object
// at one scene time as a viewport draws it (mesh, gizmo, label) and writes the picture as SVG.
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "Command.h"
#include "SessionOptions.h"
#include "embedding/NamedParams.h"
#include "host/INode.h"
#include "host/Mesh.h"
#include "host/Object.h"
#include "host/OutputFile.h"
#include "host/TextConvert.h"
#include "host/Viewport.h"
#include "host/core/SvgPicture.h"

namespace quillstream {
namespace {

// The name is set on the node and drawn as the label; width and height are the picture's pixels,
// limited to 16..16384 where the options are added.
struct ViewCommandOptions {
    EvalOptions eval;
    SceneTimeOptions when;
    std::string svg;
    std::string name = "Quillstream001";
    int width = 1024;
    int height = 768;
    bool noGizmo = false;
    bool noLabel = false;
};

int RunView(const ViewCommandOptions& o) {
    const std::string who = "quillstream view";
    EvalSession session(o.eval);
    TimeValue t = 0;
    // The session is constructed first because the scene rate it sets up is what a --frame is
    // converted with; the time is checked before Open, so a missing time is a usage error without
    // loading the cache.
    if (!ResolveSceneTime(who, o.when, t))
        return kExitUsage;
    if (!session.Open(who))
        return kExitFailure;
    // An --svg path that OutputOverInput reports against the cache's input files is a usage error,
    // so the picture is not written over the cache it draws.
    if (const std::string over = OutputOverInput(o.svg, CacheInputFiles(o.eval.file));
        !over.empty()) {
        PrintError(who, over);
        return kExitUsage;
    }
    SimpleObject2* object = session.Object();
    INode* node = session.Node();
    node->SetName(WidePath(o.name).c_str());
    // Gizmo and label are on unless their flag was given; both are set before evaluating, so the
    // drawing below uses them.
    SetNamedParam(*object, "showGizmo", o.noGizmo ? FALSE : TRUE);
    SetNamedParam(*object, "showLabel", o.noLabel ? FALSE : TRUE);

    // BeginRun and EndRun bracket both evaluation and drawing; the failure path below calls EndRun
    // as well before returning.
    session.BeginRun(t);
    const FrameReport r = session.Evaluate(t);
    if (r.Failed()) {
        session.EndRun(t);
        PrintError(who, "the sample of entry " + std::to_string(r.index) +
                            session.BuildFailureReason(r.index) + "; nothing was drawn");
        return kExitFailure;
    }
    ViewExp vpt;
    GraphicsWindow& gw = *vpt.getGW();
    // Sized before framing and drawing, so both work in the requested picture's pixels.
    gw.SetSize(o.width, o.height);
    // Framed on what the object draws in the scene: the label's box counts its pixels as
    // units, which says nothing about where the label will be.
    Box3 local;
    // The object's local box is taken into world space by the node's object transform, so the view
    // is framed on where the object is in the scene.
    object->GetLocalBoundBox(t, node, &vpt, local);
    gw.FrameBox(local * node->GetObjectTM(t));
    object->Display(t, node, &vpt, 0);
    session.EndRun(t);

    // The frame is the integer quotient of the time by the ticks per frame: at 160 ticks a frame,
    // times 800 and 850 both show frame 5.
    const std::wstring caption =
        WidePath(o.eval.file) + L" \u2014 scene time " + std::to_wstring(t) + L" (frame " +
        std::to_wstring(t / GetTicksPerFrame()) + L"), entry " + std::to_wstring(r.index) +
        L" \u2014 " + std::to_wstring(r.numVerts) + L" vertices, " + std::to_wstring(r.numFaces) +
        L" faces";
    const std::string picture = hostcore::SvgPicture(gw, caption);

    std::wstring error;
    // The SVG text is written as raw bytes; a failed write reports the error text WriteOutputFile
    // fills in.
    if (!WriteOutputFile(WidePath(o.svg),
                         {reinterpret_cast<const unsigned char*>(picture.data()), picture.size()},
                         error)) {
        PrintError(who, WideToUtf8(error));
        return kExitFailure;
    }
    std::cout << "Wrote " << o.svg << " (" << picture.size() << " bytes): " << r.numVerts
              << " vertices, " << r.numFaces << " faces\n";
    return kExitOk;
}

}  // namespace

Command AddViewCommand(CLI::App& parent) {
    auto o = std::make_shared<ViewCommandOptions>();
    CLI::App* app = parent.add_subcommand(
        "view", "Draw the object at one scene time as a viewport does and write it as SVG");
    AddEvalOptions(*app, o->eval);
    // Nothing here reports the mesh's hashes.
    o->eval.hashes = false;
    AddSceneTimeOptions(*app, o->when);
    app->add_option("--svg", o->svg, "The picture to write")->required();
    app->add_option("--name", o->name, "The node's name, drawn as the label")
        ->capture_default_str();
    // Both sizes are limited to 16..16384 pixels; the default is shown in the help.
    IntRange(app->add_option("--width", o->width, "Picture width in pixels"), 16, 16384)
        ->capture_default_str();
    IntRange(app->add_option("--height", o->height, "Picture height in pixels"), 16, 16384)
        ->capture_default_str();
    app->add_flag("--no-gizmo", o->noGizmo, "Leave the gizmo out");
    app->add_flag("--no-label", o->noLabel, "Leave the label out");
    return {app, [o] { return RunView(*o); }};
}

}  // namespace quillstream
