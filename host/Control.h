// A keyframe controller for one animatable parameter: linear between keys, constant before the
// first and after the last key, and a plain constant while it has no keys.
#pragma once

#include <vector>

#include "Time.h"

class Control {
public:
    struct Key {
        TimeValue time;
        double value;
    };

    Control() = default;
    explicit Control(double constant) : constant_(constant) {}

    // The value at t. Narrows `valid` to the stretch around t over which the value stays the
    // same: the instant [t, t] wherever the value is changing (on a sloped segment, or on a
    // key where a neighbouring segment slopes), the whole flat run otherwise.
    double GetValue(TimeValue t, Interval& valid) const;
    double GetValue(TimeValue t) const;
    Interval Validity(TimeValue t) const;

    // Without keys this sets the constant; with keys it sets (or adds) the key at t, so an
    // animated value is changed where it was written and nowhere else.
    void SetValue(TimeValue t, double value);

    // Adds a key at t, or replaces the value of the key already there.
    void SetKey(TimeValue t, double value);
    // Removes every key; the controller falls back to its constant.
    void DeleteKeys();

    // The value while there are no keys.
    double Constant() const { return constant_; }
    void SetConstant(double value) { constant_ = value; }

    bool IsAnimated() const { return !keys_.empty(); }
    int NumKeys() const { return static_cast<int>(keys_.size()); }
    // Keys in time order.
    const std::vector<Key>& Keys() const { return keys_; }

private:
    // Segment s runs from key s-1 to key s; segment 0 is everything before the first key and
    // segment n everything after the last. The flat run containing each flat segment is
    // worked out once per change of keys, so reads stay a binary search.
    void BuildRuns() const;
    Interval RunOf(int segment) const;

    double constant_ = 0.0;
    std::vector<Key> keys_;

    mutable bool runsValid_ = false;
    mutable std::vector<char> flat_;
    mutable std::vector<int> runLo_, runHi_;
};
