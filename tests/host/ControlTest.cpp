/*
 * Tests Control, a value that is a constant when it has no keys and follows its keys when it has
 * them. GetValue returns the value at a time and narrows a caller's interval to the times over
 * which that value does not change. Between keys the value is interpolated linearly. Inside a
 * slope, validity shrinks to the single time asked. Over a flat run between equal keys it spans
 * the run, and before the first key or after the last it reaches out to infinity. Key edits
 * (SetKey, SetValue, DeleteKeys) must keep keys sorted and must not leave stale validity behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/Control.h"

namespace {

// The constant is 99.0, so any case that reads 99.0 is reading the unkeyed value.
Control WithKeys(const std::vector<Control::Key>& keys) {
    Control c(99.0);
    for (const Control::Key& k : keys)
        c.SetKey(k.time, k.value);
    return c;
}

// Short names for the two open ends of a validity interval.
constexpr TimeValue NegInf = TIME_NegInfinity;
constexpr TimeValue PosInf = TIME_PosInfinity;

}  // namespace

TEST(Control, ReadsValueAndNarrowsValidityAroundKeys) {
    // Rises 0..10, flat 10..20, falls 20..30; flat at both ends.
    const std::vector<Control::Key> ramp = {{0, 1.0}, {10, 3.0}, {20, 3.0}, {30, 0.0}};
    // Flat over the first three keys, then rises.
    const std::vector<Control::Key> plateau = {{0, 1.0}, {10, 1.0}, {20, 1.0}, {30, 5.0}};
    // Inside a slope the value is interpolated: at 5, halfway from 1.0 to 3.0, it gives 2.0, and
    // at 25, halfway from 3.0 to 0.0, it gives 1.5. On a key, validity stays a single point unless
    // the value is flat on both sides. That is why plateau key 10 gives NegInf..20, while key 20,
    // flat only on its left, gives 20..20.
    struct Case {
        const char* what;
        const std::vector<Control::Key>* keys;
        TimeValue t;
        double value;
        Interval valid;
    } cases[] = {
        {"before the first key", &ramp, -5, 1.0, {NegInf, 0}},
        {"on the first key, slope to the right", &ramp, 0, 1.0, {0, 0}},
        {"inside a rising segment", &ramp, 5, 2.0, {5, 5}},
        {"on a key between slope and flat", &ramp, 10, 3.0, {10, 10}},
        {"between equal keys", &ramp, 15, 3.0, {10, 20}},
        {"on a key between flat and slope", &ramp, 20, 3.0, {20, 20}},
        {"inside a falling segment", &ramp, 25, 1.5, {25, 25}},
        {"on the last key, slope to the left", &ramp, 30, 0.0, {30, 30}},
        {"after the last key", &ramp, 35, 0.0, {30, PosInf}},
        {"on a key with flat on both sides", &plateau, 10, 1.0, {NegInf, 20}},
        {"flat run reaching back before the first key", &plateau, 15, 1.0, {NegInf, 20}},
        {"before the first key of a long flat run", &plateau, -100, 1.0, {NegInf, 20}},
        {"at the end of the flat run", &plateau, 20, 1.0, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control ctrl = WithKeys(*c.keys);
        // Starts as FOREVER, so the result is exactly what GetValue narrows it to.
        Interval valid = FOREVER;
        EXPECT_DOUBLE_EQ(ctrl.GetValue(c.t, valid), c.value);
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(Control, ValueThatNeverChangesIsValidForever) {
    struct Case {
        const char* what;
        std::vector<Control::Key> keys;
    } cases[] = {
        {"no keys", {}},
        {"one key", {{100, 99.0}}},
        {"equal keys", {{0, 99.0}, {50, 99.0}, {100, 99.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control ctrl = WithKeys(c.keys);
        // Includes both infinite times, which must still read the constant and leave the interval
        // unchanged.
        for (TimeValue t : {NegInf, -7, 0, 50, 100, 1000, PosInf}) {
            Interval valid = FOREVER;
            EXPECT_DOUBLE_EQ(ctrl.GetValue(t, valid), 99.0);
            EXPECT_EQ(valid, FOREVER);
        }
    }
}

// Validity is intersected with the caller's interval: the flat run 10..20 and 12..40 give 12..20,
// while 16..18 lies inside the run and stays 16..18.
TEST(Control, NarrowsTheCallersIntervalRatherThanReplacingIt) {
    Control ctrl = WithKeys({{0, 1.0}, {10, 3.0}, {20, 3.0}, {30, 0.0}});
    Interval valid(12, 40);
    ctrl.GetValue(15, valid);
    EXPECT_EQ(valid, Interval(12, 20));
    // An interval already narrower than the flat run is never widened.
    valid = Interval(16, 18);
    ctrl.GetValue(15, valid);
    EXPECT_EQ(valid, Interval(16, 18));
}

TEST(Control, KeysStayOrderedAndWritesFollowTheKeys) {
    Control ctrl(5.0);
    // With no keys, SetValue replaces the constant everywhere and adds no key, so the time passed
    // is ignored.
    ctrl.SetValue(40, 7.0);  // no keys: the constant, everywhere
    EXPECT_DOUBLE_EQ(ctrl.GetValue(-1000), 7.0);
    EXPECT_FALSE(ctrl.IsAnimated());

    ctrl.SetKey(20, 2.0);
    ctrl.SetKey(0, 0.0);
    ctrl.SetKey(10, 5.0);
    ctrl.SetKey(10, 1.0);  // replaces, does not add
    // Four SetKey calls at three distinct times leave three keys, sorted by time although they
    // were added out of order.
    ASSERT_EQ(ctrl.NumKeys(), 3);
    EXPECT_EQ(ctrl.Keys()[0].time, 0);
    EXPECT_EQ(ctrl.Keys()[1].time, 10);
    EXPECT_EQ(ctrl.Keys()[2].time, 20);
    // Key 0 is 0.0 and key 10 is now 1.0, so time 5 gives 0.5; this shows the second key at 10
    // replaced the first.
    EXPECT_DOUBLE_EQ(ctrl.GetValue(5), 0.5);
    // The key edit must not leave stale validity behind.
    EXPECT_EQ(ctrl.Validity(15), Interval(15, 15));

    ctrl.SetValue(15, 1.0);  // animated: keys the written time
    EXPECT_EQ(ctrl.NumKeys(), 4);
    // The new key at 15 has the same value, 1.0, as the key at 10, so 10..15 is flat and time 12
    // is valid over all of it.
    EXPECT_EQ(ctrl.Validity(12), Interval(10, 15));

    ctrl.DeleteKeys();
    // DeleteKeys drops only the keys: the constant 7.0 set before any key existed comes back and
    // is valid forever.
    EXPECT_DOUBLE_EQ(ctrl.GetValue(15), 7.0);
    EXPECT_EQ(ctrl.Validity(15), FOREVER);
}
