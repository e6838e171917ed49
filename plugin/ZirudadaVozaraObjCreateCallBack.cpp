// Placing a new object with the mouse.
#include "ZirudadaVozaraObjCreateCallBack.h"

#include <cmath>
#include <cstdint>

#include "host/Interface.h"
#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"
#include "plugin/QuillstreamParamBlock.h"
#include "plugin/ZirudadaVozaraObject.h"

namespace {

// A release closer than this to the press is a click, not a drag.
constexpr int kMinDragPixels = 3;

}  // namespace

// Drives the two-point creation of an object. On the press (point 0), the base is fixed at the
// snapped press position and radius is set to 3. While the mouse moves at point 1, radius is the
// distance from that base to the snapped cursor. On the release, the object is kept only if the
// cursor travelled at least kMinDragPixels screen pixels. The single shared instance gets its ob_
// from GetCreateMouseCallBack, and sp0_ and p0_ carry the press from the point 0 call to the point
// 1 calls.
int ZirudadaVozaraObjCreateCallBack::proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m,
                                          Matrix3& mat) {
    if (!vpt || !ob_)
        return CREATE_ABORT;
    if (msg == MOUSE_FREEMOVE) {
        IPoint2 snapped;
        vpt->SnapPreview(m, snapped, nullptr, 0);
        return CREATE_CONTINUE;
    }
    if (msg == MOUSE_ABORT)
        return CREATE_ABORT;
    if (msg != MOUSE_POINT && msg != MOUSE_MOVE)
        return CREATE_CONTINUE;

    IParamBlock2* pb = ob_->ParamBlock();
    if (!pb)
        return CREATE_ABORT;
    IPoint2 snapped;
    switch (point) {
        case 0:
            mat.IdentityMatrix();
            // suspendSnap stays raised from the press until the release of point 1 lowers it.
            ob_->suspendSnap = TRUE;
            sp0_ = m;
            p0_ = vpt->SnapPoint(m, snapped, nullptr, 0);
            mat.SetTrans(p0_);
            pb->SetValue(pb_radius, 0, 3.0f);
            return CREATE_CONTINUE;
        case 1: {
            const Point3 p1 = vpt->SnapPoint(m, snapped, nullptr, 0);
            const Point3 d = p1 - p0_;
            // Radius is the straight distance in world units: a drag from (0,0,0) to (3,4,0) gives
            // 5.
            pb->SetValue(pb_radius, 0, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            GetQuillstreamParamBlockDesc().InvalidateUI();
            if (flags & MOUSE_CTRL) {
                const float angle = std::atan2(d.y, d.x);
                // The rotation is the drag's direction now, not added to the one of the last
                // move: the host hands the same matrix to every call.
                const Point3 trans = mat.GetTrans();
                mat.IdentityMatrix();
                // With Control held, the matrix takes the drag's angle in the XY plane, passed
                // through the host's angle snap.
                mat.PreRotateZ(GetCOREInterface()->SnapAngle(angle, TRUE, FALSE));
                mat.SetTrans(trans);
            }
            if (msg == MOUSE_MOVE)
                return CREATE_CONTINUE;
            ob_->suspendSnap = FALSE;
            const double dx = static_cast<double>(m.x) - sp0_.x;
            const double dy = static_cast<double>(m.y) - sp0_.y;
            // Screen distance is truncated to whole pixels. A release 2 pixels right and 2 down
            // measures about 2.83, truncated to 2, which is below 3, so the creation is aborted.
            const auto pixels = static_cast<std::int64_t>(std::sqrt(dx * dx + dy * dy));
            return pixels >= kMinDragPixels ? CREATE_STOP : CREATE_ABORT;
        }
        default:
            return CREATE_CONTINUE;
    }
}

ZirudadaVozaraObjCreateCallBack& ZirudadaVozaraCreateCallBack() {
    static ZirudadaVozaraObjCreateCallBack callback;
    return callback;
}
