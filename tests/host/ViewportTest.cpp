// The headless viewport: the camera framing a box, pixels back to the ground plane, picks by
// point and by box, text extents, grid and angle snap.
#include <gtest/gtest.h>

#include <cmath>

#include "host/Interface.h"
#include "host/Viewport.h"
#include "tests/support/TestHost.h"

namespace {

class ViewportTest : public qs_test::HostTest {};

TEST_F(ViewportTest, FramedBoxFillsTheWindowAndPixelsReachTheGroundPlane) {
    ViewExp vpt;
    GraphicsWindow& gw = *vpt.getGW();
    gw.SetSize(800, 600);
    const Box3 box(Point3(100, -50, 0), Point3(140, -10, 25));
    gw.FrameBox(box);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // The three low bits of i choose the minimum or maximum on each axis, which enumerates all
    // eight corners.
    for (int i = 0; i < 8; ++i) {
        const Point3 p =
            gw.Project(Point3((i & 1) ? box.pmax.x : box.pmin.x, (i & 2) ? box.pmax.y : box.pmin.y,
                              (i & 4) ? box.pmax.z : box.pmin.z));
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_GE(minX, 0.0f);
    EXPECT_LE(maxX, 800.0f);
    EXPECT_GE(minY, 0.0f);
    EXPECT_LE(maxY, 600.0f);
    // One side fills 80% of the window, centred.
    EXPECT_TRUE(std::fabs((maxX - minX) - 640.0f) < 0.5f ||
                std::fabs((maxY - minY) - 480.0f) < 0.5f);
    EXPECT_NEAR((minX + maxX) / 2, 400.0f, 0.5f);
    // Seen from above: higher points are higher in the window.
    EXPECT_LT(gw.Project(Point3(120, -30, 25)).y, gw.Project(Point3(120, -30, 0)).y);

    // Unproject maps a pixel to the point under it on z = 0, and projecting that point back must
    // land within 0.01 pixel.
    const Point3 ground = gw.Unproject(300, 200);
    EXPECT_FLOAT_EQ(ground.z, 0.0f);
    const Point3 back = gw.Project(ground);
    EXPECT_NEAR(back.x, 300.0f, 1e-2f);
    EXPECT_NEAR(back.y, 200.0f, 1e-2f);
}

TEST_F(ViewportTest, PicksByPointWithinTheRegionAndByBoxCrossingOrWhole) {
    ViewExp vpt;
    GraphicsWindow& gw = *vpt.getGW();
    viewport::Camera top;
    gw.SetCamera(top);  // 1 pixel a unit, origin at (320, 240)
    const Point3 line[2] = {Point3(0, 0, 0), Point3(10, 0, 0)};
    // The line runs from pixel (320, 240) to (330, 240). Point (325, 243) is 3 pixels off and
    // hits, (325, 245) is 5 off and misses, and (334, 240) is 4 past the end and hits.
    struct Case {
        int type, crossing;
        IPoint2 p[2];
        bool hit;
        DWORD distance;
    } cases[] = {
        {HITTYPE_POINT, 0, {{325, 243}, {}}, true, 3},
        {HITTYPE_POINT, 0, {{325, 245}, {}}, false, 0},
        {HITTYPE_POINT, 0, {{334, 240}, {}}, true, 4},
        {HITTYPE_BOX, 1, {{325, 230}, {340, 250}}, true, 0},   // crosses it
        {HITTYPE_BOX, 0, {{325, 230}, {340, 250}}, false, 0},  // not wholly inside
        {HITTYPE_BOX, 0, {{340, 250}, {300, 230}}, true, 0},   // wholly inside, corners swapped
    };
    for (const Case& c : cases) {
        HitRegion region;
        // The 4 is the pixel tolerance the point cases are judged against. The box cases range
        // over x from 325 to 340, which crosses the line without containing it.
        MakeHitRegion(region, c.type, c.crossing, 4, c.p);
        gw.setHitRegion(&region);
        gw.setRndLimits(GW_PICK);
        // The hit code is cleared for each case, so an earlier hit cannot carry over.
        gw.clearHitCode();
        gw.polyline(2, line, nullptr, FALSE, nullptr);
        EXPECT_EQ(gw.checkHitCode(), c.hit) << c.p[0].x << "," << c.p[0].y;
        if (c.hit) {
            EXPECT_EQ(gw.getHitDistance(), c.distance) << c.p[0].x << "," << c.p[0].y;
        }
    }
    // In pick mode, drawing only tests for hits and records nothing.
    EXPECT_TRUE(gw.Records().empty());
}

TEST_F(ViewportTest, TextExtentsCountUtf16UnitsWithTheSetMetric) {
    GraphicsWindow gw;
    SIZE size;
    gw.getTextExtents(L"Box01", &size);
    // "Box01" is five UTF-16 units, and the default metric gives it a width of 35.
    EXPECT_EQ(size.cx, 35);
    EXPECT_EQ(size.cy, 13);
    gw.SetTextMetric({6, 2, 11});
    gw.getTextExtents(L"a\U0001F600", &size);  // a surrogate pair is two units
    // "a" plus a surrogate pair is three units. At 6 each plus 2, the width is 20.
    EXPECT_EQ(size.cx, 2 + 3 * 6);
    EXPECT_EQ(size.cy, 11);
    gw.getTextExtents(L"", &size);
    // An empty string has zero width, with the 2 not added.
    EXPECT_EQ(size.cx, 0);
}

TEST_F(ViewportTest, SnapToTheGridAndToAngleSteps) {
    ViewExp vpt;
    viewport::Camera top;
    top.scale = 10.0f;
    vpt.getGW()->SetCamera(top);
    vpt.SetSnap(2.0f);
    IPoint2 out;
    // At 10 pixels a unit, (333, 229) is ((333 - 320) / 10, (240 - 229) / 10) = (1.3, 1.1). A
    // 2-unit grid snaps it to (2, 2), which maps back to pixel (340, 220).
    EXPECT_EQ(vpt.SnapPoint(IPoint2{333, 229}, out), Point3(2, 2, 0));  // (1.3, 1.1)
    EXPECT_EQ(out.x, 340);
    EXPECT_EQ(out.y, 220);

    Interface* ip = GetCOREInterface();
    const float deg = 3.14159265f / 180.0f;
    EXPECT_FLOAT_EQ(ip->SnapAngle(37 * deg), 37 * deg);  // off after a reset
    // With the extra arguments, the angle snaps even though angle snap is off, here to 35 degrees.
    EXPECT_NEAR(ip->SnapAngle(37 * deg, TRUE, TRUE), 35 * deg, 1e-6f);
    viewport::SetAngleSnap(true, 10.0f);
    // With a 10-degree step, -37 degrees goes to the nearest step, -40.
    EXPECT_NEAR(ip->SnapAngle(-37 * deg), -40 * deg, 1e-6f);
    // Reset turns angle snap off again, so the angle passes through unchanged.
    host().Reset();
    EXPECT_FLOAT_EQ(ip->SnapAngle(37 * deg), 37 * deg);
}

}  // namespace
