// The scene object in the viewports: the mesh (through the adaptive display step), the gizmo
// and the label on top of it, the pick of the gizmo's corner figure, and the bounds of what is
// drawn.
#include <array>

#include "evaluation/Adaptive.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/ParamBlock.h"
#include "host/Viewport.h"
#include "plugin/GizmoOutline.h"
#include "plugin/ParamIds.h"
#include "plugin/ZirudadaVozaraObject.h"

namespace {

const Point3 kGizmoSelected(1.0f, 1.0f, 1.0f);
const Point3 kGizmoNotSelected(0.0f, 0.0f, 0.5f);

}  // namespace

int ZirudadaVozaraObject::Display(TimeValue t, INode* inode, ViewExp* vpt, int flags) {
    // The mesh as the host draws it, reduced and measured by the adaptive display.
    Interface* ip = GetCOREInterface();
    DisplayScene scene;
    scene.playing = ip->IsAnimPlaying() != 0;
    scene.realTimePlayback = ip->GetRealTimePlayback() != 0;
    scene.selected = inode && inode->Selected();
    scene.frameRate = GetFrameRate();
    scene.ticksPerFrame = GetTicksPerFrame();
    const AdaptiveDraw draw = BeginAdaptiveDraw(state_.adaptive, mirror_, t, scene);
    if (inode && draw.vertTicks >= 0 && inode->GetVertTicks() != draw.vertTicks)
        inode->SetVertTicks(draw.vertTicks);
    SimpleObject2::Display(t, inode, vpt, flags);
    EndAdaptiveDraw(state_.adaptive, draw, t);

    if (!mirror_.showGizmo && !mirror_.showLabel)
        return 1;
    if (!vpt || !inode)
        return 0;
    GraphicsWindow* gw = vpt->getGW();
    gw->setTransform(inode->GetObjectTM(t));

    if (mirror_.showGizmo) {
        gw->setColor(LINE_COLOR, inode->Selected() ? kGizmoSelected : kGizmoNotSelected);
        const Point3* p = GizmoPoints().data();
        for (int n : kGizmoPolylineLengths) {
            gw->polyline(n, p, nullptr, FALSE, nullptr);
            p += n;
        }
    }
    if (mirror_.showLabel) {
        const DWORD limits = gw->getRndLimits();
        gw->setRndLimits(0);
        if (inode->Selected())
            gw->setColor(LINE_COLOR, GetUIColor(COLOR_SELECTION));
        else if (!inode->IsFrozen())
            gw->setColor(LINE_COLOR, GetUIColor(COLOR_VIEWPORT_LABEL));
        const wchar_t* name = inode->GetName();
        SIZE size;
        gw->getTextExtents(name, &size);
        const Point3 origin(0.0f, 0.0f, 0.0f);
        IPoint3 at;
        gw->wTransPoint(&origin, &at);
        at.x -= static_cast<int>(size.cx / 2);
        at.y -= static_cast<int>(size.cy / 2);
        gw->wText(&at, name);
        gw->setRndLimits(limits);
    }
    return 0;
}

int ZirudadaVozaraObject::HitTest(TimeValue t, INode* inode, int type, int crossing, int flags,
                                  IPoint2* p, ViewExp* vpt) {
    if (SimpleObject2::HitTest(t, inode, type, crossing, flags, p, vpt))
        return 1;
    if (!mirror_.showGizmo || !vpt || !inode)
        return 0;
    GraphicsWindow* gw = vpt->getGW();
    HitRegion region;
    MakeHitRegion(region, type, crossing, 4, p);
    gw->setHitRegion(&region);
    const DWORD limits = gw->getRndLimits();
    gw->setRndLimits((limits & ~GW_ILLUM) | GW_PICK);
    gw->clearHitCode();

    const float r = pblock_ ? pblock_->GetFloat(pb_radius, 0) : radius_;
    // The object transform, as the gizmo is drawn with: with a pivot offset the node's own
    // transform would pick somewhere else.
    gw->setTransform(inode->GetObjectTM(t));
    const float q = 0.4f * r;
    const std::array<Point3, 10> corners{Point3(-r, -r, -q), Point3(-r, r, -q),  Point3(r, -r, -q),
                                         Point3(r, r, -q),   Point3(-r, -r, -q), Point3(-r, -r, q),
                                         Point3(-r, r, q),   Point3(r, -r, q),   Point3(r, r, q),
                                         Point3(-r, -r, q)};
    gw->polyline(static_cast<int>(corners.size()), corners.data(), nullptr, TRUE, nullptr);

    int result = 0;
    if (gw->checkHitCode()) {
        vpt->LogHit(inode, nullptr, gw->getHitDistance(), 0, nullptr);
        result = 1;
    }
    gw->setRndLimits(limits);
    return result;
}

void ZirudadaVozaraObject::GetLocalBoundBox(TimeValue t, INode*, ViewExp*, Box3& box) {
    // The mesh at t: a host that asks before it draws still gets this time's box.
    UpdateMesh(t);
    if (mesh.getNumVerts() > 0)
        box = mesh.getBoundingBox();
    else
        box.Init();
    if (mirror_.showGizmo) {
        if (box.IsEmpty())
            box = gizmoBox_;
        else
            box += gizmoBox_;
    }
}

void ZirudadaVozaraObject::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
    box.Init();
    const Matrix3 tm = inode ? inode->GetObjectTM(t) : Matrix3();
    GetLocalBoundBox(t, inode, vpt, box);
    if (mirror_.showLabel && inode && vpt) {
        SIZE size;
        vpt->getGW()->getTextExtents(inode->GetName(), &size);
        // The label's half width in pixels stands for a distance in object units.
        const float a = static_cast<float>(size.cx) * 0.5f;
        const Point3 corners[2] = {Point3(-a, -a, -a), Point3(a, a, a)};
        box.IncludePoints(corners, 2);
    }
    box = box * tm;
}
