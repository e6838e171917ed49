// The scene object in a viewport: what Display draws (mesh, gizmo, label) and in which colours,
// what HitTest picks, the local and world boxes, the gizmo's outline, and creation with the
// mouse as the host plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "host/Viewport.h"
#include "host/core/CreateMouse.h"
#include "host/core/Host.h"
#include "evaluation/Adaptive.h"
#include "plugin/GizmoOutline.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"

namespace {

using qs_test::TestObject;

constexpr float kScale = 10.0f;  // pixels per unit, looking down on the ground plane

// A window of 640 x 480 looking straight down: world (x, y) is pixel (320 + 10x, 240 - 10y).
void TopView(ViewExp& vpt) {
    viewport::Camera camera;
    camera.scale = kScale;
    vpt.getGW()->SetSize(640, 480);
    vpt.getGW()->SetCamera(camera);
}

IPoint2 Pixel(float x, float y) {
    return {static_cast<int>(std::lround(320 + kScale * x)),
            static_cast<int>(std::lround(240 - kScale * y))};
}

class ObjectDisplayTest : public qs_test::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        o = std::make_unique<TestObject>();
        node = host().GetScene().CreateNode(o->object, L"Label");
        TopView(vpt);
        // A triangle away from the gizmo, kept for every time.
        o->mesh.setNumVerts(3);
        o->mesh.setNumFaces(1);
        Point3* v = o->mesh.getVertPtr();
        v[0] = Point3(10, 10, 0);
        v[1] = Point3(14, 10, 0);
        v[2] = Point3(10, 14, 1);
        o->mesh.getFacePtr()[0] = MeshFace{{0, 1, 2}, 1, 0};
        o->mesh.InvalidateTopologyCache();
        o->valid = FOREVER;
    }
    void TearDown() override {
        host().GetScene().Clear();
        o.reset();
        RegistryTest::TearDown();
    }
    void Show(bool gizmo, bool label) {
        o->Set(pb_showGizmo, gizmo ? TRUE : FALSE);
        o->Set(pb_showLabel, label ? TRUE : FALSE);
        // A change of the block invalidates the mesh; the test's triangle stays.
        o->valid = FOREVER;
    }
    GraphicsWindow& gw() { return *vpt.getGW(); }
    int Pick(IPoint2 p) { return o->object->HitTest(0, node, HITTYPE_POINT, 0, 0, &p, &vpt); }

    std::unique_ptr<TestObject> o;
    INode* node = nullptr;
    ViewExp vpt;
};

TEST_F(ObjectDisplayTest, WithGizmoAndLabelOffOnlyTheMeshIsDrawn) {
    Show(false, false);
    EXPECT_EQ(o->object->Display(0, node, &vpt, 0), 1);
    ASSERT_EQ(gw().Records().size(), 1u);
    ASSERT_EQ(gw().Meshes().size(), 1u);
    EXPECT_EQ(gw().Meshes()[0].faces, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(gw().Meshes()[0].verts[0], Point3(420, 140, 0));

    Show(true, false);
    gw().ClearRecords();
    EXPECT_EQ(o->object->Display(0, node, &vpt, 0), 0);
    // The mesh first, then the gizmo's 40 open polylines of the points the object holds.
    ASSERT_EQ(gw().Polylines().size(), 40u);
    EXPECT_EQ(gw().Records()[0].kind, viewport::DrawRecord::MeshDraw);
    size_t first = 0;
    for (size_t k = 0; k < 40; ++k) {
        const viewport::DrawnPolyline& line = gw().Polylines()[k];
        ASSERT_EQ(static_cast<int>(line.points.size()), kGizmoPolylineLengths[k]) << k;
        EXPECT_FALSE(line.closed);
        EXPECT_EQ(line.points.front(), gw().Project(o->object->GizmoPoints()[first])) << k;
        first += line.points.size();
    }
    EXPECT_TRUE(gw().Texts().empty());
}

TEST_F(ObjectDisplayTest, ColoursFollowSelectionAndFrozenState) {
    const Point3 selection(0.9f, 0.8f, 0.1f), label(0.2f, 0.7f, 0.3f), hostSet(0.3f, 0.3f, 0.3f);
    viewport::SetUIColor(COLOR_SELECTION, selection);
    viewport::SetUIColor(COLOR_VIEWPORT_LABEL, label);
    struct Case {
        bool selected, frozen;
        Point3 gizmo, text, textWithoutGizmo;
    } cases[] = {
        {true, false, {1, 1, 1}, selection, selection},
        {false, false, {0, 0, 0.5f}, label, label},
        // Frozen: the label keeps the colour already set (the gizmo's, or the host's).
        {false, true, {0, 0, 0.5f}, {0, 0, 0.5f}, hostSet},
        {true, true, {1, 1, 1}, selection, selection},
    };
    for (const Case& c : cases) {
        node->SetSelected(c.selected);
        node->SetFrozen(c.frozen);
        Show(true, true);
        gw().ClearRecords();
        o->object->Display(0, node, &vpt, 0);
        ASSERT_EQ(gw().Texts().size(), 1u);
        EXPECT_EQ(gw().Polylines()[0].color, c.gizmo) << c.selected << c.frozen;
        EXPECT_EQ(gw().Texts()[0].color, c.text) << c.selected << c.frozen;

        Show(false, true);
        gw().ClearRecords();
        gw().setColor(LINE_COLOR, hostSet);
        o->object->Display(0, node, &vpt, 0);
        EXPECT_EQ(gw().Texts()[0].color, c.textWithoutGizmo) << c.selected << c.frozen;
    }
}

TEST_F(ObjectDisplayTest, LabelIsCentredOnTheObjectOriginWithoutLimits) {
    gw().SetTextMetric({8, 1, 13});  // "Label": 1 + 5 x 8 = 41 pixels wide, 13 high
    // The object's origin through its pivot offset: world (2, 3), pixel (340, 210).
    node->SetObjOffsetTM(Matrix3({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 3, 0}));
    Show(false, true);
    gw().setRndLimits(GW_WIREFRAME | GW_Z_BUFFER);
    EXPECT_EQ(o->object->Display(0, node, &vpt, 0), 0);
    ASSERT_EQ(gw().Texts().size(), 1u);
    const viewport::DrawnText& text = gw().Texts()[0];
    EXPECT_EQ(text.text, L"Label");
    EXPECT_EQ(text.size.cx, 41);
    EXPECT_EQ(text.at.x, 340 - 20);
    EXPECT_EQ(text.at.y, 210 - 6);
    EXPECT_EQ(text.limits, 0u);
    EXPECT_EQ(gw().getRndLimits(), GW_WIREFRAME | GW_Z_BUFFER);
}

TEST_F(ObjectDisplayTest, LocalBoxIsTheMeshAndTheGizmo) {
    // A new object's gizmo already has the starting radius, 3.
    EXPECT_EQ(o->object->GizmoBox(), Box3(Point3(-3, -3, 0), Point3(3, 3, 0.73216f * 3.0f)));
    EXPECT_EQ(o->object->GizmoPoints()[0], Point3(3, 0, 0));
    Show(false, false);
    Box3 box;
    o->object->GetLocalBoundBox(0, node, &vpt, box);
    EXPECT_EQ(box, Box3(Point3(10, 10, 0), Point3(14, 14, 1)));

    Show(true, false);
    o->object->GetLocalBoundBox(0, node, &vpt, box);
    EXPECT_EQ(box, Box3(Point3(-3, -3, 0), Point3(14, 14, 0.73216f * 3.0f)));

    o->mesh.setNumVerts(0);
    o->mesh.setNumFaces(0);
    o->mesh.InvalidateTopologyCache();
    o->object->GetLocalBoundBox(0, node, &vpt, box);
    EXPECT_EQ(box.pmin, Point3(-3, -3, 0));
    EXPECT_EQ(box.pmax.x, 3.0f);
    EXPECT_EQ(box.pmax.y, 3.0f);
    EXPECT_FLOAT_EQ(box.pmax.z, 2.19648f);
    Show(false, false);
    o->object->GetLocalBoundBox(0, node, &vpt, box);
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(ObjectDisplayTest, WorldBoxGrowsByTheLabelsHalfWidthThenTransforms) {
    o->mesh.setNumVerts(0);
    o->mesh.setNumFaces(0);
    o->mesh.InvalidateTopologyCache();
    gw().SetTextMetric({8, 0, 13});  // "Label": 40 pixels
    node->SetNodeTM(0, Matrix3({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}));
    Show(false, true);
    Box3 box;
    o->object->GetWorldBoundBox(0, node, &vpt, box);
    EXPECT_EQ(box, Box3(Point3(-15, -20, -20), Point3(25, 20, 20)));
    Show(false, false);
    o->object->GetWorldBoundBox(0, node, &vpt, box);
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(ObjectDisplayTest, MeshHitsAlwaysTheCornerFigureOnlyWithTheGizmo) {
    o->Set(pb_radius, 3.0f);
    const IPoint2 onMesh = Pixel(11, 11), onCorners = Pixel(-3, 0), nowhere = Pixel(0, 6);
    struct Case {
        bool gizmo;
        IPoint2 at;
        int hit;
        size_t logged;
    } cases[] = {
        {false, onMesh, 1, 0}, {false, onCorners, 0, 0}, {false, nowhere, 0, 0},
        {true, onMesh, 1, 0},  {true, onCorners, 1, 1},  {true, nowhere, 0, 0},
    };
    for (const Case& c : cases) {
        Show(c.gizmo, false);
        vpt.ClearHitLog();
        gw().setRndLimits(GW_ILLUM | GW_Z_BUFFER);
        EXPECT_EQ(Pick(c.at), c.hit) << c.gizmo << " " << c.at.x << "," << c.at.y;
        ASSERT_EQ(vpt.HitLog().size(), c.logged);
        if (c.logged) {
            EXPECT_EQ(vpt.HitLog()[0].node, node);
            EXPECT_EQ(vpt.HitLog()[0].distance, 0u);
        }
        EXPECT_EQ(gw().getRndLimits(), GW_ILLUM | GW_Z_BUFFER);
    }
    // Two pixels beside the figure: a hit at distance 2.
    Show(true, false);
    vpt.ClearHitLog();
    IPoint2 beside{onCorners.x - 2, onCorners.y};
    EXPECT_EQ(Pick(beside), 1);
    ASSERT_EQ(vpt.HitLog().size(), 1u);
    EXPECT_EQ(vpt.HitLog()[0].distance, 2u);
    // Nothing drawn while picking.
    EXPECT_TRUE(gw().Records().empty());
}

TEST_F(ObjectDisplayTest, TheGizmoIsPickedWhereItIsDrawn) {
    // With a pivot offset the gizmo is drawn 20 units to the right of the node.
    o->Set(pb_radius, 3.0f);
    node->SetObjOffsetTM(Matrix3({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {20, 0, 0}));
    Show(true, false);
    o->object->Display(0, node, &vpt, 0);
    EXPECT_LT(gw().Polylines()[0].points[0].x, Pixel(23.5f, 0).x);
    EXPECT_GT(gw().Polylines()[0].points[0].x, Pixel(16.5f, 0).x);
    EXPECT_EQ(Pick(Pixel(17, 0)), 1);
    EXPECT_EQ(Pick(Pixel(-3, 0)), 0);
}

TEST(GizmoOutline, FortyOpenPolylinesInsideTheGizmoBox) {
    const GizmoOutline& g = UnitGizmoOutline();
    EXPECT_EQ(std::accumulate(kGizmoPolylineLengths.begin(), kGizmoPolylineLengths.end(), 0), 569);
    for (const Point3& p : g.planar) {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LE(std::fabs(p.x), 0.5f);
        EXPECT_LE(std::fabs(p.y), 0.5f);
    }
    for (const Point3& p : g.spatial) {
        EXPECT_LE(std::fabs(p.x), 0.5f);
        EXPECT_LE(std::fabs(p.y), 0.5f);
        EXPECT_GE(p.z, 0.0f);
        EXPECT_LE(p.z, 0.36608f);
    }
    // The figure reaches its box: the ground ring and the dome's top.
    float top = 0.0f, reach = 0.0f;
    for (const Point3& p : g.spatial)
        top = std::max(top, p.z);
    for (const Point3& p : g.planar)
        reach = std::max(reach, std::fabs(p.x));
    EXPECT_NEAR(top, 0.36608f, 1e-4f);
    EXPECT_NEAR(reach, 0.5f, 1e-4f);
}

// ---- the adaptive display through the object ----

// A change of the selection applies its group once; where the reduction changed the object
// drops its mesh, shows the vertex ticks on its node and tells its dependents.
TEST_F(ObjectDisplayTest, SelectionChangesInvalidateTheMeshAndNotifyOncePerChange) {
    o->Set(pb_selectedAdaptiveType, kAdaptEveryVerts);
    o->Set(pb_selectedVerts, 4);
    o->valid = FOREVER;
    const int before = o->notifications;

    host().SelectNode(*node, true);
    EXPECT_EQ(o->state.adaptive.skipFactor, 4);
    EXPECT_EQ(node->GetVertTicks(), 1);
    EXPECT_TRUE(o->valid.Empty());
    EXPECT_EQ(o->notifications, before + 1);
    EXPECT_EQ(o->lastNotify.partId, PART_GEOM);
    EXPECT_EQ(o->lastNotify.changeInt, FOREVER);
    // A parameter change applies the group again, forced: nothing changed, nobody is told.
    o->Set(pb_selectedFaces, 9);
    EXPECT_EQ(o->notifications, before + 1);

    host().SelectNode(*node, false);
    EXPECT_EQ(o->state.adaptive.skipFactor, 1);
    EXPECT_EQ(node->GetVertTicks(), 0);
    EXPECT_EQ(o->notifications, before + 2);

    // An object no node shows has no selection to follow.
    {
        TestObject alone;
        alone.Set(pb_selectedAdaptiveType, kAdaptEveryFaces);
        host().SelectNode(*node, true);
        EXPECT_EQ(alone.state.adaptive.skipFactor, 1);
        EXPECT_EQ(alone.notifications, 0);
        host().SelectNode(*node, false);
    }

    // While an object is being created nothing is applied.
    GetZirudadaVozaraDesc()->BeginCreate(nullptr);
    o->Set(pb_nonselectedAdaptiveType, kAdaptEveryFaces);
    EXPECT_EQ(o->state.adaptive.skipFactor, 1);
    GetZirudadaVozaraDesc()->EndCreate(nullptr);
    host().SelectNode(*node, true);
    host().SelectNode(*node, false);
    EXPECT_EQ(o->state.adaptive.skipFactor, 2);
}

// The display step measures the host's draw of the mesh and reads the host's playback state.
TEST_F(ObjectDisplayTest, TheAdaptiveDisplayTimesTheHostsDrawAndFollowsPlayback) {
    host().UseFakePerformanceCounter(1000000);
    o->object->EvalState().adaptive.timer.Init();
    o->onDraw = [this] { host().AdvancePerformanceCounterSeconds(2.0); };
    o->Set(pb_nonselectedAdaptiveType, kAdaptTimed);  // 1.0 seconds, max 50
    Show(false, false);
    std::vector<int> skips;
    for (int i = 0; i < 3; ++i) {
        o->object->Display(0, node, &vpt, 0);
        skips.push_back(o->state.adaptive.skipFactor);
    }
    EXPECT_EQ(skips, (std::vector<int>{1, 3, 9}));
    EXPECT_FLOAT_EQ(o->state.adaptive.lastDrawTime, 2.0f);
    EXPECT_EQ(o->draws, 3);

    o->Set(pb_playbbackAdaptiveType, kAdaptEveryVerts);
    o->Set(pb_playbackVerts, 8);
    host().SetAnimPlaying(true);
    o->object->Display(0, node, &vpt, 0);
    EXPECT_EQ(o->state.adaptive.skipFactor, 8);
    EXPECT_EQ(node->GetVertTicks(), 1);
}

// ---- creation with the mouse ----

class CreateMouseTest : public qs_test::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        TopView(vpt);
    }
    void TearDown() override {
        host().GetScene().Clear();
        RegistryTest::TearDown();
    }
    hostcore::CreationResult Play(const std::vector<hostcore::MouseEvent>& events) {
        return hostcore::PlayCreation(*GetZirudadaVozaraDesc(), vpt, events);
    }
    static float Radius(INode* node) {
        auto* object = dynamic_cast<ZirudadaVozaraObject*>(node->GetObjectRef());
        return object->ParamBlock()->GetFloat(pb_radius, 0);
    }
    ViewExp vpt;
};

using E = hostcore::MouseEvent;

TEST_F(CreateMouseTest, AClickWithoutADragAborts) {
    for (int dx : {0, 2}) {
        const hostcore::CreationResult r = Play({{E::FreeMove, 300, 200},
                                                 {E::Press, 320, 240},
                                                 {E::Drag, 321, 241},
                                                 {E::Release, 320 + dx, 242}});
        // sqrt(2^2 + 2^2) = 2.83 is still a click.
        EXPECT_EQ(r.result, CREATE_ABORT) << dx;
        EXPECT_EQ(r.node, nullptr);
        EXPECT_TRUE(host().GetScene().Nodes().empty());
    }
    EXPECT_EQ(vpt.SnapPreviews(), 2);
    EXPECT_FALSE(ZirudadaVozaraCreating());
}

TEST_F(CreateMouseTest, ADragSetsTheRadiusBetweenTheSnappedPoints) {
    vpt.SetSnap(1.0f);
    const int invalidations = GetQuillstreamParamBlockDesc().UIInvalidations();
    // Pressed at world (0.3, -0.2), snapped to (0, 0); released at (4.1, 2.9), snapped to (4, 3).
    const hostcore::CreationResult r =
        Play({{E::Press, 323, 242}, {E::Drag, 330, 230}, {E::Release, 361, 211}});
    ASSERT_EQ(r.result, CREATE_STOP);
    ASSERT_NE(r.node, nullptr);
    EXPECT_FLOAT_EQ(Radius(r.node), 5.0f);
    EXPECT_EQ(r.tm, Matrix3());
    EXPECT_EQ(r.node->GetNodeTM(0), Matrix3());
    EXPECT_EQ(r.messages, (std::vector<int>{MOUSE_POINT, MOUSE_MOVE, MOUSE_POINT}));
    EXPECT_EQ(GetQuillstreamParamBlockDesc().UIInvalidations(), invalidations + 2);
    EXPECT_FALSE(dynamic_cast<SimpleObject2*>(r.node->GetObjectRef())->suspendSnap);

    // The first point alone: radius 3, placed at the snapped point, snapping suspended.
    const hostcore::CreationResult started = Play({{E::Press, 352, 208}});
    EXPECT_EQ(started.result, CREATE_CONTINUE);
    EXPECT_EQ(started.tm.GetTrans(), Point3(3, 3, 0));
}

TEST_F(CreateMouseTest, ControlTurnsTheObjectToTheSnappedDragDirection) {
    viewport::SetAngleSnap(true, 15.0f);
    // Dragged towards world (3, 2.5): 39.8 degrees, snapped to 45; every move turns it to the
    // direction, not by it once more.
    const hostcore::CreationResult r = Play({{E::Press, 320, 240},
                                             {E::Drag, 340, 225, MOUSE_CTRL},
                                             {E::Drag, 345, 220, MOUSE_CTRL},
                                             {E::Drag, 350, 215, MOUSE_CTRL},
                                             {E::Release, 350, 215, MOUSE_CTRL}});
    ASSERT_EQ(r.result, CREATE_STOP);
    const float c = std::sqrt(0.5f);
    EXPECT_NEAR(r.tm.GetRow(0).x, c, 1e-5f);
    EXPECT_NEAR(r.tm.GetRow(0).y, c, 1e-5f);
    EXPECT_NEAR(r.tm.GetRow(1).x, -c, 1e-5f);
    EXPECT_NEAR(r.tm.GetRow(1).y, c, 1e-5f);
    EXPECT_EQ(r.tm.GetRow(2), Point3(0, 0, 1));

    // Without angle snap the direction itself; without Control no turn at all.
    viewport::SetAngleSnap(false, 15.0f);
    const hostcore::CreationResult free =
        Play({{E::Press, 320, 240}, {E::Release, 350, 215, MOUSE_CTRL}});
    EXPECT_NEAR(std::atan2(free.tm.GetRow(0).y, free.tm.GetRow(0).x), std::atan2(2.5f, 3.0f),
                1e-5f);
    const hostcore::CreationResult straight = Play({{E::Press, 320, 240}, {E::Release, 350, 215}});
    EXPECT_EQ(straight.tm, Matrix3());
}

TEST_F(CreateMouseTest, CancelAbortsAndTheCallBackKeepsItsOtherAnswers) {
    const hostcore::CreationResult r =
        Play({{E::Press, 320, 240}, {E::Drag, 360, 240}, {E::Cancel, 360, 240}});
    EXPECT_EQ(r.result, CREATE_ABORT);
    EXPECT_TRUE(host().GetScene().Nodes().empty());

    TestObject o;
    CreateMouseCallBack* cb = o.object->GetCreateMouseCallBack();
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->override(7), 7);
    EXPECT_EQ(cb->StartNewCreation(), TRUE);
    EXPECT_EQ(cb->TolerateOrthoMode(), FALSE);
    Matrix3 mat;
    EXPECT_EQ(cb->proc(&vpt, 3, 0, 0, IPoint2{0, 0}, mat), CREATE_CONTINUE);
    EXPECT_EQ(cb->proc(&vpt, MOUSE_POINT, 2, 0, IPoint2{0, 0}, mat), CREATE_CONTINUE);
}

}  // namespace
