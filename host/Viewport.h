// The viewport as an object sees it while it draws and picks: a ViewExp with its graphics
// window, snapping and hit log. The host core's window draws nothing on a screen: it records what
// was drawn (transform, colour, polylines, text, meshes) in window pixels through a camera the
// embedding program sets, and in pick mode it decides hits from the same figures against the
// hit region. Text is measured with a fixed metric the embedding program can set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Box3.h"
#include "Matrix3.h"
#include "Point3.h"
#include "WinTypes.h"

#ifdef QS_REAL_WINDOWS
#include "SystemWindows.h"
#endif

class INode;
class Mesh;
class ModContext;
class HitData;

struct IPoint2 {
    int x = 0, y = 0;
};
struct IPoint3 {
    int x = 0, y = 0, z = 0;
};
// The system's own SIZE on real windows, where GDI measures text in it.
#ifndef QS_REAL_WINDOWS
struct SIZE {
    long cx = 0, cy = 0;
};
#endif

// Rendering limits.
constexpr DWORD GW_WIREFRAME = 0x1;
constexpr DWORD GW_ILLUM = 0x2;
constexpr DWORD GW_Z_BUFFER = 0x8;
constexpr DWORD GW_VERT_TICKS = 0x20;
constexpr DWORD GW_PICK = 0x1000;

// Colour slots of the window.
enum ColorType { LINE_COLOR, FILL_COLOR, TEXT_COLOR };

// The host's user-interface colours by number.
constexpr int COLOR_SELECTION = 0;
constexpr int COLOR_FREEZE = 4;
constexpr int COLOR_VIEWPORT_LABEL = 18;
Point3 GetUIColor(int which);

// Hit region kinds, and the crossing answer for rectangles.
constexpr int POINT_RGN = 0x1;
constexpr int RECT_RGN = 0x2;
constexpr int HITTYPE_POINT = 1;
constexpr int HITTYPE_BOX = 2;

struct HitRegion {
    int type = POINT_RGN;
    int crossing = TRUE;  // a rectangle hits what it touches, not only what lies inside
    int epsilon = 0;
    IPoint2 pt;                                    // POINT_RGN
    int left = 0, top = 0, right = 0, bottom = 0;  // RECT_RGN
};

// A hit region for a pick: a point with `epsilon` pixels around it for a point pick, the
// rectangle of p[0] and p[1] for a box pick.
void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, const IPoint2* p);

namespace viewport {

// What the graphics window drew, in window pixels (x right, y down, z the depth).
struct DrawnPolyline {
    std::vector<Point3> points;
    Point3 color;
    bool closed = false;
    DWORD limits = 0;
};
struct DrawnText {
    std::wstring text;
    IPoint3 at;  // the top left of the text
    SIZE size;
    Point3 color;
    DWORD limits = 0;
};
// A mesh as the host draws it: its projected vertices and the faces shown (three indices
// each), or only the vertices as ticks.
struct DrawnMesh {
    std::vector<Point3> verts;
    std::vector<std::uint32_t> faces;
    bool vertTicks = false;
    Point3 color;
    DWORD limits = 0;
};

struct DrawRecord {
    enum Kind { Polyline, Text, MeshDraw } kind;
    size_t index;  // into the list of that kind
};

// Text extents: `charWidth` pixels per UTF-16 unit plus `padding`, `height` pixels high.
struct TextMetric {
    int charWidth = 7;
    int padding = 0;
    int height = 13;
};

// An orthographic camera: `view` takes world points to the camera (x right, y up, looking
// down its -z), `scale` pixels per unit, the camera's origin at the window's centre.
struct Camera {
    Matrix3 view;
    float scale = 1.0f;
};

}  // namespace viewport

class GraphicsWindow {
public:
    GraphicsWindow();

    // Object to world for what is drawn next.
    void setTransform(const Matrix3& tm) { tm_ = tm; }
    const Matrix3& getTransform() const { return tm_; }
    void setColor(ColorType which, float r, float g, float b);
    void setColor(ColorType which, const Point3& rgb) { setColor(which, rgb.x, rgb.y, rgb.z); }
    Point3 getColor(ColorType which) const { return colors_[which]; }
    DWORD getRndLimits() const { return limits_; }
    void setRndLimits(DWORD limits) { limits_ = limits; }

    // Draws (or, in pick mode, tests) `count` points joined by lines. Per-vertex colours and
    // edge flags are accepted and not used.
    void polyline(int count, const Point3* xyz, const Point3* rgb, int closed, const int* es);
    // The extent of `text` in pixels.
    void getTextExtents(const wchar_t* text, SIZE* size) const;
    // The window position of object point `in` through the current transform.
    void wTransPoint(const Point3* in, IPoint3* out) const;
    // Text with its top left at window position `xyz`; not picked.
    void wText(const IPoint3* xyz, const wchar_t* text);
    // The host's own drawing of a mesh through the current transform (faces, or vertex ticks).
    // In pick mode: tested instead, a point inside a face or near an edge hitting it.
    void mesh(const Mesh& mesh, bool vertTicks);

    void setHitRegion(const HitRegion* hr) { region_ = *hr; }
    void clearHitCode() {
        hit_ = false;
        hitDistance_ = 0;
    }
    bool checkHitCode() const { return hit_; }
    // Pixels from the region's point to the nearest hit (0 inside a face or a box pick).
    DWORD getHitDistance() const { return hitDistance_; }

    // --- the recording window: set-up and record ---
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetCamera(const viewport::Camera& camera) { camera_ = camera; }
    const viewport::Camera& GetCamera() const { return camera_; }
    // A view from the front right above that fits the box into the window with a margin.
    void FrameBox(const Box3& worldBox);
    void SetTextMetric(const viewport::TextMetric& metric) { metric_ = metric; }
    // World point to window pixels (z: depth, larger is nearer).
    Point3 Project(const Point3& world) const;
    // The world point of pixel (x, y) on the plane z = 0 (the construction grid).
    Point3 Unproject(int x, int y) const;

    const std::vector<viewport::DrawnPolyline>& Polylines() const { return polylines_; }
    const std::vector<viewport::DrawnText>& Texts() const { return texts_; }
    const std::vector<viewport::DrawnMesh>& Meshes() const { return meshes_; }
    // Every draw outside pick mode, in order.
    const std::vector<viewport::DrawRecord>& Records() const { return records_; }
    void ClearRecords();

private:
    Point3 Window(const Point3& objectPoint) const;
    void TestSegment(const Point3& a, const Point3& b);
    void TestPoint(const Point3& a);
    void TestTriangle(const Point3& a, const Point3& b, const Point3& c);
    void Hit(double distance);

    Matrix3 tm_;
    Point3 colors_[3];
    DWORD limits_;
    HitRegion region_;
    bool hit_ = false;
    DWORD hitDistance_ = 0;
    int width_ = 640;
    int height_ = 480;
    viewport::Camera camera_;
    viewport::TextMetric metric_;
    std::vector<viewport::DrawnPolyline> polylines_;
    std::vector<viewport::DrawnText> texts_;
    std::vector<viewport::DrawnMesh> meshes_;
    std::vector<viewport::DrawRecord> records_;
};

namespace viewport {
struct HitRecord {
    INode* node = nullptr;
    DWORD distance = 0;
    ULONG info = 0;
};
}  // namespace viewport

class ViewExp {
public:
    GraphicsWindow* getGW() { return &gw_; }

    // The snap marker for screen point `in`; `out` is where it would snap.
    void SnapPreview(const IPoint2& in, IPoint2& out, Matrix3* plane = nullptr, DWORD flags = 0);
    // The world point under screen point `in` on the construction plane, snapped to the grid
    // while snapping is on; `out` the screen point of the result.
    Point3 SnapPoint(const IPoint2& in, IPoint2& out, Matrix3* plane = nullptr, DWORD flags = 0);
    // Adds a hit to the viewport's hit log.
    void LogHit(INode* node, ModContext* mc, DWORD distance, ULONG info, HitData* data = nullptr);

    // --- the recording viewport ---
    // Snap to a grid of `spacing` world units (0: no snapping).
    void SetSnap(float spacing) { snapSpacing_ = spacing; }
    const std::vector<viewport::HitRecord>& HitLog() const { return hitLog_; }
    void ClearHitLog() { hitLog_.clear(); }
    int SnapPreviews() const { return snapPreviews_; }

private:
    GraphicsWindow gw_;
    float snapSpacing_ = 0.0f;
    int snapPreviews_ = 0;
    std::vector<viewport::HitRecord> hitLog_;
};

namespace viewport {

// Sets a user-interface colour (tests make them distinct); Reset restores the defaults.
void SetUIColor(int which, const Point3& rgb);
// Angle snap: on or off and its step in degrees (the host's SnapAngle reads them).
void SetAngleSnap(bool on, float degrees);
// Back to the default colours and angle snap.
void ResetViewportSettings();
// The host's angle snap: `angle` (radians) to the nearest step when snapping is on or forced.
float SnapAngle(float angle, BOOL fastSnap, BOOL forceSnap);

}  // namespace viewport
