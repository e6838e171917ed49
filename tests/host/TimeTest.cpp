/*
 * Tests time-interval intersection, bounding boxes that start empty and grow, and Tab's index
 * checks and deletion.
 */
#include <gtest/gtest.h>

#include "host/Box3.h"
#include "host/Tab.h"
#include "host/Time.h"

TEST(Interval, IntersectionKeepsInfiniteEndsAndEmptiesDisjointRanges) {
    struct Case {
        Interval a, b, expected;
    } cases[] = {
        {FOREVER, Interval(10, 20), Interval(10, 20)},
        {Interval(0, 15), Interval(10, 20), Interval(10, 15)},
        {Interval(0, 5), Interval(10, 20), NEVER},
        {NEVER, FOREVER, NEVER},
        {Interval(TIME_NegInfinity, 7), Interval(3, TIME_PosInfinity), Interval(3, 7)},
    };
    for (const Case& c : cases) {
        // Intersection must give the same result in either order.
        EXPECT_EQ(c.a & c.b, c.expected);
        EXPECT_EQ(c.b & c.a, c.expected);
    }
    EXPECT_TRUE(NEVER.Empty());
    // NEVER contains no time at all, not even negative infinity.
    EXPECT_FALSE(NEVER.InInterval(TIME_NegInfinity));
}

TEST(Box3, InitIsEmptyAndGrowsByPointsAndUnion) {
    Box3 b;
    EXPECT_TRUE(b.IsEmpty());
    b += Point3(1, 2, 3);
    // The first point turns the empty box into a degenerate box at that point.
    EXPECT_EQ(b, Box3(Point3(1, 2, 3), Point3(1, 2, 3)));
    Point3 pts[] = {{-1, 5, 0}, {2, 0, 4}};
    b.IncludePoints(pts, 2);
    EXPECT_EQ(b, Box3(Point3(-1, 0, 0), Point3(2, 5, 4)));
    Box3 empty;
    // An empty box leaves the other operand of a union unchanged, on either side.
    EXPECT_EQ(b + empty, b);
    EXPECT_EQ(empty + b, b);
    Box3 cube;
    // A cube of size zero is a single point, which still counts as non-empty.
    cube.MakeCube(Point3(0, 0, 0), 0.0f);
    EXPECT_FALSE(cube.IsEmpty());
}

TEST(Tab, OutOfRangeIndexRaisesTheHostError) {
    Tab<int> t;
    t.SetCount(2);
    // The elements SetCount adds read as zero.
    EXPECT_EQ(t[1], 0);
    try {
        (void)t[2];
        FAIL() << "no error raised";
    } catch (const TabIndexError& e) {
        EXPECT_STREQ(e.what(), "Invalid index passed into a Max SDK Tab::operator[]");
    }
    EXPECT_THROW((void)t[-1], TabIndexError);
    t.Append(7);
    // Deleting element 0 brings the count back to 2 and shifts the 7 to index 1.
    t.Delete(0, 1);
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t[1], 7);
}
