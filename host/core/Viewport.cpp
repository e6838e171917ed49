// The host core's viewport: a graphics window that records its draws in window pixels and decides
// picks from the same figures, snapping, the hit log, the user-interface colours.
#include "host/Viewport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/Mesh.h"

namespace {

// Default colours that GetUIColor returns until SetUIColor changes them. ResetViewportSettings
// brings them back.
struct UIColors {
    Point3 selection{1.0f, 1.0f, 1.0f};
    Point3 freeze{0.55f, 0.55f, 0.6f};
    Point3 label{0.85f, 0.85f, 0.85f};
    Point3 other{0.7f, 0.7f, 0.7f};
};

// Process-wide settings shared by GetUIColor, SetUIColor, SetAngleSnap and SnapAngle. Angle snap
// starts off, with a 5-degree step.
struct ViewportSettings {
    UIColors colors;
    bool angleSnap = false;
    float angleStepDegrees = 5.0f;
};

// A function-local static, created on first use, so every caller reads and writes the same
// instance.
ViewportSettings& Settings() {
    static ViewportSettings settings;
    return settings;
}

// The inverse of an affine transform (the identity when it has none).
Matrix3 Inverse(const Matrix3& m) {
    const Point3 a = m.GetRow(0), b = m.GetRow(1), c = m.GetRow(2);
    // The determinant is expanded along the first row, and the rows built below are the cofactors
    // scaled by 1/det.
    const float det = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                      a.z * (b.x * c.y - b.y * c.x);
    // A zero, infinite or NaN determinant gives no usable inverse, so the default matrix is
    // returned.
    if (det == 0.0f || !std::isfinite(det))
        return Matrix3();
    const float k = 1.0f / det;
    const Point3 r0((b.y * c.z - b.z * c.y) * k, (a.z * c.y - a.y * c.z) * k,
                    (a.y * b.z - a.z * b.y) * k);
    const Point3 r1((b.z * c.x - b.x * c.z) * k, (a.x * c.z - a.z * c.x) * k,
                    (a.z * b.x - a.x * b.z) * k);
    const Point3 r2((b.x * c.y - b.y * c.x) * k, (a.y * c.x - a.x * c.y) * k,
                    (a.x * b.y - a.y * b.x) * k);
    // The inverse of p -> Lp + t is q -> L⁻¹q - L⁻¹t. The linear part is built first, then the
    // translation is the negated original translation carried through it.
    Matrix3 inv(r0, r1, r2, Point3());
    const Point3 t = inv.VectorTransform(m.GetTrans());
    inv.SetTrans(Point3(-t.x, -t.y, -t.z));
    return inv;
}

// Distance in the window plane (z is ignored) from the point to the nearest point of segment a-b.
// u is the projection parameter clamped to [0,1]. A zero-length segment uses u = 0, which gives
// the distance to a. Example: a=(0,0), b=(10,0), p=(15,3) gives u=1.5, clamped to 1, so the error
// is (-5,-3) and the distance is √34 ≈ 5.83.
double SegmentDistance(double px, double py, const Point3& a, const Point3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    const double ex = a.x + u * dx - px, ey = a.y + u * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

bool InRect(const HitRegion& r, const Point3& p) {
    // Bounds are inclusive and assume left<=right and top<=bottom, which MakeHitRegion ensures.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Whether segment a-b meets the rectangle (Liang-Barsky clipping).
bool SegmentMeetsRect(const HitRegion& r, const Point3& a, const Point3& b) {
    // [t0,t1] is the part of the segment still inside. Each edge narrows it: p<0 means entering,
    // p>0 means leaving, and p==0 means parallel, outside when q<0. Example: rect 0..10, a=(-5,5),
    // b=(5,5) gives t0=0.5 from the left edge while t1 stays 1, so the segment meets the
    // rectangle.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

double Cross(const Point3& o, const Point3& a, double px, double py) {
    // The z of (a-o)×(p-o). Its sign says which side of the line o→a the point lies on; zero means
    // on the line.
    return (a.x - o.x) * (py - o.y) - (a.y - o.y) * (px - o.x);
}

}  // namespace

Point3 GetUIColor(int which) {
    const UIColors& c = Settings().colors;
    // Any code other than the three named ones shares the single 'other' slot, both here and in
    // SetUIColor.
    switch (which) {
        case COLOR_SELECTION:
            return c.selection;
        case COLOR_FREEZE:
            return c.freeze;
        case COLOR_VIEWPORT_LABEL:
            return c.label;
        default:
            return c.other;
    }
}

void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, const IPoint2* p) {
    // Reset first so fields from an earlier region never carry over. A box with a null p falls
    // through to a point region.
    hr = HitRegion();
    hr.crossing = crossing;
    hr.epsilon = epsilon;
    // The two corners may come in any order; min/max puts them in order for InRect and the
    // clipping test.
    if (type == HITTYPE_BOX && p) {
        hr.type = RECT_RGN;
        hr.left = std::min(p[0].x, p[1].x);
        hr.right = std::max(p[0].x, p[1].x);
        hr.top = std::min(p[0].y, p[1].y);
        hr.bottom = std::max(p[0].y, p[1].y);
        return;
    }
    hr.type = POINT_RGN;
    // With a null p the point keeps its default value.
    if (p)
        hr.pt = p[0];
}

// ---- the graphics window ----

GraphicsWindow::GraphicsWindow() : limits_(GW_WIREFRAME | GW_Z_BUFFER) {
    // Default colours until setColor replaces them.
    colors_[LINE_COLOR] = Point3(1.0f, 1.0f, 1.0f);
    colors_[FILL_COLOR] = Point3(0.5f, 0.5f, 0.5f);
    colors_[TEXT_COLOR] = Point3(1.0f, 1.0f, 1.0f);
}

void GraphicsWindow::setColor(ColorType which, float r, float g, float b) {
    colors_[which] = Point3(r, g, b);
}

void GraphicsWindow::SetSize(int width, int height) {
    // Clamped to at least 1 pixel so FrameBox always computes a positive scale from the window
    // size.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void GraphicsWindow::FrameBox(const Box3& box) {
    // Looking from the front right, above: down (-1, 1, -1).
    const float s3 = 1.0f / std::sqrt(3.0f), s2 = 1.0f / std::sqrt(2.0f),
                s6 = 1.0f / std::sqrt(6.0f);
    // Three orthonormal axes are written as the matrix's columns. PointTransform then gives a
    // point's components along x (right), y (up) and z (depth).
    const Point3 x(s2, s2, 0.0f), y(-s6, s6, 2.0f * s6), z(s3, -s3, s3);
    Matrix3 view(Point3(x.x, y.x, z.x), Point3(x.y, y.y, z.y), Point3(x.z, y.z, z.z), Point3());
    // An empty box leaves all bounds at 0, so the view centres on the origin.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!box.IsEmpty()) {
        minX = minY = 1e30f;
        maxX = maxY = -1e30f;
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i choose min or max in x, y and z, which covers all eight
            // corners.
            const Point3 corner((i & 1) ? box.pmax.x : box.pmin.x,
                                (i & 2) ? box.pmax.y : box.pmin.y,
                                (i & 4) ? box.pmax.z : box.pmin.z);
            const Point3 c = view.PointTransform(corner);
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
    }
    // The box's projected centre goes to the window's centre.
    view.Translate(Point3(-(minX + maxX) * 0.5f, -(minY + maxY) * 0.5f, 0.0f));
    // The floor keeps a flat or empty box from dividing by zero. The scale fits 80% of the window
    // on the tighter axis; for example, an 800×600 window with w=10 and h=5 gives min(64, 96) = 64
    // pixels per unit.
    const float w = std::max(maxX - minX, 1e-6f), h = std::max(maxY - minY, 1e-6f);
    camera_.view = view;
    camera_.scale =
        std::min(0.8f * static_cast<float>(width_) / w, 0.8f * static_cast<float>(height_) / h);
    // Guards against NaN from non-finite box bounds, falling back to one pixel per unit.
    if (!std::isfinite(camera_.scale) || camera_.scale <= 0.0f)
        camera_.scale = 1.0f;
}

Point3 GraphicsWindow::Project(const Point3& world) const {
    const Point3 c = camera_.view.PointTransform(world);
    // Window y grows downward, so view y is subtracted. Example: 800×600, scale 64, c=(1,1) gives
    // (464, 236). z is kept as depth.
    return Point3(static_cast<float>(width_) * 0.5f + c.x * camera_.scale,
                  static_cast<float>(height_) * 0.5f - c.y * camera_.scale, c.z);
}

Point3 GraphicsWindow::Unproject(int x, int y) const {
    // Inverts Project's x and y at view depth 0, then slides along the view's depth axis onto the
    // world plane z = 0.
    const Point3 c((static_cast<float>(x) - static_cast<float>(width_) * 0.5f) / camera_.scale,
                   (static_cast<float>(height_) * 0.5f - static_cast<float>(y)) / camera_.scale,
                   0.0f);
    const Matrix3 inv = Inverse(camera_.view);
    const Point3 o = inv.PointTransform(c);
    const Point3 dir = inv.VectorTransform(Point3(0.0f, 0.0f, 1.0f));
    // When the view looks along that plane no intersection exists, so the point's z is simply
    // dropped.
    if (std::fabs(dir.z) < 1e-6f)
        return Point3(o.x, o.y, 0.0f);
    const float t = -o.z / dir.z;
    return Point3(o.x + dir.x * t, o.y + dir.y * t, 0.0f);
}

Point3 GraphicsWindow::Window(const Point3& p) const {
    // The node transform tm_ is applied before the camera, so records and picks are in window
    // pixels.
    return Project(tm_.PointTransform(p));
}

void GraphicsWindow::Hit(double distance) {
    // Capped at 1e9 before conversion so a huge distance cannot overflow the DWORD.
    const DWORD d = static_cast<DWORD>(std::min(distance, 1e9));
    // The first hit sets the distance whatever was left there; later hits keep the smallest.
    if (!hit_ || d < hitDistance_)
        hitDistance_ = d;
    hit_ = true;
}

void GraphicsWindow::TestSegment(const Point3& a, const Point3& b) {
    // A box region counts any touch as an exact hit. A point region needs the pixel within epsilon
    // of the segment.
    if (region_.type == RECT_RGN) {
        if (SegmentMeetsRect(region_, a, b))
            Hit(0.0);
        return;
    }
    const double d = SegmentDistance(region_.pt.x, region_.pt.y, a, b);
    if (d <= region_.epsilon)
        Hit(d);
}

void GraphicsWindow::TestPoint(const Point3& a) {
    // A zero-length segment, so this is the distance to the point itself.
    TestSegment(a, a);
}

void GraphicsWindow::TestTriangle(const Point3& a, const Point3& b, const Point3& c) {
    // The point is inside when no two edge signs differ. Zeros count as inside, so edges and
    // either winding order hit.
    if (region_.type == POINT_RGN) {
        const double px = region_.pt.x, py = region_.pt.y;
        const double d1 = Cross(a, b, px, py), d2 = Cross(b, c, px, py), d3 = Cross(c, a, px, py);
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) {
            Hit(0.0);
            return;
        }
    } else if (InRect(region_, a)) {
        Hit(0.0);
        return;
    }
    // Reached only when the inside test failed, so a point just outside the triangle or a box
    // crossing an edge can still hit.
    TestSegment(a, b);
    TestSegment(b, c);
    TestSegment(c, a);
}

void GraphicsWindow::polyline(int count, const Point3* xyz, const Point3*, int closed, const int*) {
    // A null or empty list draws and picks nothing.
    if (count <= 0 || !xyz)
        return;
    // In pick mode nothing is recorded: the figure is only tested against region_.
    if (limits_ & GW_PICK) {
        std::vector<Point3> w(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            w[static_cast<size_t>(i)] = Window(xyz[i]);
        // A non-crossing box needs every point inside. It returns either way, without edge tests.
        if (region_.type == RECT_RGN && !region_.crossing) {
            // A window pick takes only a figure wholly inside.
            if (std::all_of(w.begin(), w.end(),
                            [&](const Point3& p) { return InRect(region_, p); }))
                Hit(0.0);
            return;
        }
        // A single point has no segments, so the segment loop below does nothing.
        if (count == 1)
            TestPoint(w[0]);
        for (int i = 0; i + 1 < count; ++i)
            TestSegment(w[static_cast<size_t>(i)], w[static_cast<size_t>(i) + 1]);
        // The closing edge is added only from three points up; with two it would repeat the one
        // segment.
        if (closed && count > 2)
            TestSegment(w.back(), w.front());
        return;
    }
    viewport::DrawnPolyline line;
    line.points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        line.points.push_back(Window(xyz[i]));
    line.color = colors_[LINE_COLOR];
    line.closed = closed != 0;
    line.limits = limits_;
    // The index is the size before the push on the next line, so it names the element about to be
    // added. records_ keeps the draw order across all kinds.
    records_.push_back({viewport::DrawRecord::Polyline, polylines_.size()});
    polylines_.push_back(std::move(line));
}

void GraphicsWindow::getTextExtents(const wchar_t* text, SIZE* size) const {
    if (!size)
        return;
    long units = 0;
    // Counts UTF-16 units: where wchar_t is 32-bit, characters above 0xFFFF count as two.
    for (const wchar_t* p = text; p && *p; ++p)
        units += (sizeof(wchar_t) > 2 && static_cast<std::uint32_t>(*p) > 0xFFFF) ? 2 : 1;
    // Empty or null text gets width 0, but still the line height. Example: L"ab" with padding 4
    // and charWidth 7 gives 18.
    size->cx = units ? metric_.padding + units * metric_.charWidth : 0;
    size->cy = metric_.height;
}

void GraphicsWindow::wTransPoint(const Point3* in, IPoint3* out) const {
    if (!in || !out)
        return;
    const Point3 w = Window(*in);
    // Each coordinate is rounded to the nearest pixel.
    out->x = static_cast<int>(std::lround(w.x));
    out->y = static_cast<int>(std::lround(w.y));
    out->z = static_cast<int>(std::lround(w.z));
}

void GraphicsWindow::wText(const IPoint3* xyz, const wchar_t* text) {
    // Text is neither picked nor recorded in pick mode.
    if (!xyz || !text || (limits_ & GW_PICK))
        return;
    viewport::DrawnText t;
    t.text = text;
    // The position is taken as already in window pixels; it is not transformed.
    t.at = *xyz;
    getTextExtents(text, &t.size);
    t.color = colors_[LINE_COLOR];
    t.limits = limits_;
    records_.push_back({viewport::DrawRecord::Text, texts_.size()});
    texts_.push_back(std::move(t));
}

void GraphicsWindow::mesh(const Mesh& m, bool vertTicks) {
    const int nv = m.getNumVerts();
    const int nf = m.getNumFaces();
    const Point3* v = m.getVertPtr();
    const MeshFace* f = m.getFacePtr();
    // Each vertex is transformed once and shared by all faces that use it.
    std::vector<Point3> w(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i)
        w[static_cast<size_t>(i)] = Window(v[i]);
    // Faces with any vertex index out of range are skipped, in both picking and drawing.
    const auto valid = [&](const MeshFace& face) {
        return face.v[0] < static_cast<std::uint32_t>(nv) &&
               face.v[1] < static_cast<std::uint32_t>(nv) &&
               face.v[2] < static_cast<std::uint32_t>(nv);
    };
    // A mesh without faces shows its vertices as ticks.
    const bool ticks = vertTicks || nf == 0;
    if (limits_ & GW_PICK) {
        if (ticks) {
            for (const Point3& p : w)
                TestPoint(p);
            return;
        }
        // Stops at the first exact hit, because no later face can come nearer than distance 0.
        for (int i = 0; i < nf && !(hit_ && hitDistance_ == 0); ++i)
            if (valid(f[i]))
                TestTriangle(w[f[i].v[0]], w[f[i].v[1]], w[f[i].v[2]]);
        return;
    }
    viewport::DrawnMesh drawn;
    drawn.verts = std::move(w);
    drawn.vertTicks = ticks;
    if (!ticks) {
        // Faces are stored flat, three indices each. Skipped faces make the list shorter than 3 ×
        // nf.
        drawn.faces.reserve(static_cast<size_t>(nf) * 3);
        for (int i = 0; i < nf; ++i)
            if (valid(f[i]))
                drawn.faces.insert(drawn.faces.end(), f[i].v, f[i].v + 3);
    }
    drawn.color = colors_[LINE_COLOR];
    drawn.limits = limits_;
    records_.push_back({viewport::DrawRecord::MeshDraw, meshes_.size()});
    meshes_.push_back(std::move(drawn));
}

void GraphicsWindow::ClearRecords() {
    // records_ holds indices into the three lists, so all four must be cleared together.
    polylines_.clear();
    texts_.clear();
    meshes_.clear();
    records_.clear();
}

// ---- the viewport ----

void ViewExp::SnapPreview(const IPoint2& in, IPoint2& out, Matrix3* plane, DWORD flags) {
    // Counts the preview, then snaps exactly as SnapPoint does.
    ++snapPreviews_;
    SnapPoint(in, out, plane, flags);
}

Point3 ViewExp::SnapPoint(const IPoint2& in, IPoint2& out, Matrix3*, DWORD) {
    // The pixel goes onto the z = 0 plane, is rounded to the grid, and is projected back for the
    // snapped pixel. The plane and flags arguments are ignored.
    Point3 p = gw_.Unproject(in.x, in.y);
    // A spacing of 0 or less means no grid. Example: spacing 10 moves (13, -7) to (10, -10).
    if (snapSpacing_ > 0.0f) {
        p.x = std::round(p.x / snapSpacing_) * snapSpacing_;
        p.y = std::round(p.y / snapSpacing_) * snapSpacing_;
    }
    const Point3 w = gw_.Project(p);
    out.x = static_cast<int>(std::lround(w.x));
    out.y = static_cast<int>(std::lround(w.y));
    return p;
}

void ViewExp::LogHit(INode* node, ModContext*, DWORD distance, ULONG info, HitData*) {
    // Every call appends, so the same node can be logged more than once.
    hitLog_.push_back({node, distance, info});
}

namespace viewport {

void SetUIColor(int which, const Point3& rgb) {
    UIColors& c = Settings().colors;
    // The same slots as GetUIColor: unknown codes all write 'other'.
    switch (which) {
        case COLOR_SELECTION:
            c.selection = rgb;
            break;
        case COLOR_FREEZE:
            c.freeze = rgb;
            break;
        case COLOR_VIEWPORT_LABEL:
            c.label = rgb;
            break;
        default:
            c.other = rgb;
            break;
    }
}

void SetAngleSnap(bool on, float degrees) {
    Settings().angleSnap = on;
    // The step is stored as given; a non-positive step makes SnapAngle return angles unchanged.
    Settings().angleStepDegrees = degrees;
}

void ResetViewportSettings() {
    // Restores default colours and angle snap in one assignment.
    Settings() = ViewportSettings();
}

float SnapAngle(float angle, BOOL, BOOL forceSnap) {
    const ViewportSettings& s = Settings();
    // forceSnap snaps even with angle snap off. The second argument is ignored. !(x > 0) also
    // rejects a NaN step.
    if ((!s.angleSnap && !forceSnap) || !(s.angleStepDegrees > 0.0f))
        return angle;
    // The angle is in radians; the step is converted from degrees. Example: 5° ≈ 0.0873 rad, so
    // 0.1 rounds to 1 step, giving 0.0873.
    const double step = s.angleStepDegrees * 3.14159265358979323846 / 180.0;
    return static_cast<float>(std::round(angle / step) * step);
}

}  // namespace viewport
