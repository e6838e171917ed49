// The stand-in host's mesh, transforms and the services evaluation reads from it: refusable
// resizes, cached bounds that follow invalidation, the fake performance counter, playback
// flags and selection.
#include <gtest/gtest.h>

#include "host/Interface.h"
#include "host/LargeBlock.h"
#include "host/platform/LargePages.h"
#include "host/Matrix3.h"
#include "host/Mesh.h"
#include "host/Notify.h"
#include "host/PerformanceCounter.h"
#include "host/core/Host.h"
#include "tests/support/TestHost.h"

namespace {

class HostMesh : public qs_test::HostTest {};

TEST_F(HostMesh, ARefusedResizeLeavesThatArrayAsItWas) {
    Mesh m;
    ASSERT_TRUE(m.setNumVerts(2));
    m.getVertPtr()[1] = {4, 5, 6};
    ASSERT_TRUE(m.setNumFaces(1));

    host().FailNextMeshResize(hostcore::MeshArray::Verts);
    EXPECT_TRUE(m.setNumFaces(3));  // another array: not the one told to fail
    EXPECT_FALSE(m.setNumVerts(100));
    EXPECT_EQ(m.getNumVerts(), 2);
    EXPECT_EQ(m.getVertPtr()[1], Point3(4, 5, 6));
    EXPECT_TRUE(m.setNumVerts(3));  // only the next one fails
    EXPECT_EQ(m.getVertPtr()[1], Point3(4, 5, 6));
    EXPECT_EQ(m.getVertPtr()[2], Point3(0, 0, 0));

    host().FailNextMeshResize();
    EXPECT_TRUE(m.setNumTVerts(0));  // emptying is never refused
    EXPECT_FALSE(m.setNumTVFaces(1));
    EXPECT_FALSE(m.setNumFaces(-1));
    EXPECT_EQ(m.getNumFaces(), 3);
}

// Arrays large enough to come from the system's pages arrive zeroed and go back when the mesh
// goes; growing again after a shrink zeroes what the shrink left behind; a copy is a copy.
TEST_F(HostMesh, ResizesZeroNewElementsWhereverTheMemoryComesFrom) {
    const std::uint64_t before = LargeBlockBytesInUse();
    for (int count : {4, 1 << 20}) {
        SCOPED_TRACE(count);
        {
            Mesh m;
            ASSERT_TRUE(m.setNumVerts(count));
            EXPECT_EQ(m.getVertPtr()[count - 1], Point3(0, 0, 0));
            m.getVertPtr()[count - 1] = {1, 2, 3};
            m.getVertPtr()[0] = {4, 5, 6};
            ASSERT_TRUE(m.setNumVerts(1));
            ASSERT_TRUE(m.setNumVerts(count));
            EXPECT_EQ(m.getVertPtr()[0], Point3(4, 5, 6));
            EXPECT_EQ(m.getVertPtr()[count - 1], Point3(0, 0, 0));
            ASSERT_TRUE(m.setNumVerts(count + 1));  // moved to a larger block
            EXPECT_EQ(m.getVertPtr()[0], Point3(4, 5, 6));
            EXPECT_EQ(m.getVertPtr()[count], Point3(0, 0, 0));

            const Mesh copy = m;
            m.getVertPtr()[0] = {7, 7, 7};
            ASSERT_EQ(copy.getNumVerts(), count + 1);
            EXPECT_EQ(copy.getVertPtr()[0], Point3(4, 5, 6));
        }
        EXPECT_EQ(LargeBlockBytesInUse(), before);
    }
}

// An array whose bytes end inside a large page gets that page whole (its tail is not faulted
// in four kilobytes at a time) and grows into the rest of it without moving, up to the last
// element that fits and no further; so does a mid-size mesh's array of at least half a page.
TEST_F(HostMesh, AnArrayFromTheSystemsPagesGrowsIntoItsLastLargePage) {
    const size_t page = platform::LargePageSize();
    // 3,000,000 bytes, no whole number of pages; 1,200,000, more than half of one.
    for (int count : {250000, 100000}) {
        SCOPED_TRACE(count);
        const size_t asked = count * sizeof(Point3);
        const size_t mapped = page == 0 ? asked : (asked + page - 1) / page * page;
        const int fits = static_cast<int>(mapped / sizeof(Point3));
        const std::uint64_t before = LargeBlockBytesInUse();
        {
            Mesh m;
            ASSERT_TRUE(m.setNumVerts(count));
            if (mapped >= (size_t{2} << 20)) {
                EXPECT_EQ(LargeBlockBytesInUse() - before, mapped);
            }
            const Point3* block = m.getVertPtr();
            m.getVertPtr()[count - 1] = {1, 2, 3};

            ASSERT_TRUE(m.setNumVerts(fits));
            EXPECT_EQ(m.getVertPtr(), block);
            EXPECT_EQ(m.getVertPtr()[count - 1], Point3(1, 2, 3));
            EXPECT_EQ(m.getVertPtr()[fits - 1], Point3(0, 0, 0));

            ASSERT_TRUE(m.setNumVerts(fits + 1));
            EXPECT_NE(m.getVertPtr(), block);
            EXPECT_EQ(m.getVertPtr()[count - 1], Point3(1, 2, 3));
            EXPECT_EQ(m.getVertPtr()[fits], Point3(0, 0, 0));
        }
        EXPECT_EQ(LargeBlockBytesInUse(), before);
    }
}

TEST_F(HostMesh, TheCachedBoundingBoxFollowsInvalidation) {
    Mesh m;
    EXPECT_TRUE(m.getBoundingBox().IsEmpty());
    m.setNumVerts(2);
    m.getVertPtr()[0] = {1, 2, 3};
    m.getVertPtr()[1] = {-1, 0, 5};
    m.InvalidateGeomCache();
    EXPECT_EQ(m.getBoundingBox(), Box3({-1, 0, 3}, {1, 2, 5}));

    m.getVertPtr()[0] = {9, 9, 9};
    EXPECT_EQ(m.getBoundingBox(), Box3({-1, 0, 3}, {1, 2, 5}));  // not told yet
    m.InvalidateTopologyCache();
    EXPECT_EQ(m.getBoundingBox(), Box3({-1, 0, 5}, {9, 9, 9}));
    EXPECT_EQ(m.GeomCacheInvalidations(), 1);
    EXPECT_EQ(m.TopologyCacheInvalidations(), 1);

    Matrix3 tm;
    tm.SetTrans({10, 0, 0});
    EXPECT_EQ(m.getBoundingBox(&tm), Box3({9, 0, 5}, {19, 9, 9}));
}

TEST(Matrix3Ops, TransformsPointsAndBoxes) {
    Matrix3 scale;
    scale.Scale({2, 3, 4});
    Matrix3 move;
    move.SetTrans({1, 1, 1});
    const Matrix3 both = scale * move;  // scale, then move
    EXPECT_EQ(Point3(1, 1, 1) * both, Point3(3, 4, 5));
    EXPECT_EQ(Point3(1, 1, 1) * (move * scale), Point3(4, 6, 8));

    // A quarter turn about z: the box of the turned corners.
    const Matrix3 turn({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0});
    EXPECT_EQ(Box3({0, 0, 0}, {2, 1, 1}) * turn, Box3({-1, 0, 0}, {0, 2, 1}));
    EXPECT_TRUE((Box3() * turn).IsEmpty());
}

TEST_F(HostMesh, TheFakeCounterMovesOnlyWhenAdvanced) {
    host().UseFakePerformanceCounter(1000);
    EXPECT_EQ(QueryPerformanceCountFrequency(), 1000);
    EXPECT_EQ(QueryPerformanceCount(), 0);
    host().AdvancePerformanceCounterSeconds(0.25);
    EXPECT_EQ(QueryPerformanceCount(), 250);
    EXPECT_EQ(host().PerformanceCounterReads(), 2);

    host().Reset();  // back to the system's counter
    EXPECT_GT(QueryPerformanceCountFrequency(), 0);
    const std::int64_t a = QueryPerformanceCount();
    EXPECT_GE(QueryPerformanceCount(), a);
}

TEST_F(HostMesh, PlaybackFlagsAndSelectionReachTheLibrary) {
    Interface* ip = GetCOREInterface();
    EXPECT_FALSE(ip->IsAnimPlaying());
    host().SetAnimPlaying(true);
    host().SetRealTimePlayback(false);
    EXPECT_TRUE(ip->IsAnimPlaying());
    EXPECT_FALSE(ip->GetRealTimePlayback());

    static int selectionNotices = 0;
    selectionNotices = 0;
    auto proc = [](void*, NotifyInfo* info) {
        if (info->intcode == NOTIFY_SELECTIONSET_CHANGED)
            ++selectionNotices;
    };
    RegisterNotification(proc, nullptr, NOTIFY_SELECTIONSET_CHANGED);
    INode node(L"Box01");
    host().SelectNode(node, true);
    EXPECT_EQ(node.Selected(), 1);
    EXPECT_EQ(selectionNotices, 1);
    UnRegisterNotification(proc, nullptr, NOTIFY_SELECTIONSET_CHANGED);
}

}  // namespace
