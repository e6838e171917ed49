// Keyframe controller: values and validity of a linear key track.
#include "Control.h"

#include <algorithm>

namespace {

// Argument order (time first) matches what upper_bound passes to its comparator.
bool KeyTimeLess(TimeValue t, const Control::Key& k) {
    return t < k.time;
}

}  // namespace

// flat_[s] marks a segment holding one value; the outer segments always do. runLo_/runHi_ give the
// ends of each flat chain. For example, values 5,5,5,7 with n=4 give flat [1,1,1,0,1], runLo
// [0,0,0,3,4] and runHi [2,2,2,3,4].
void Control::BuildRuns() const {
    const int n = NumKeys();
    flat_.assign(static_cast<size_t>(n) + 1, 1);
    for (int s = 1; s < n; ++s)
        flat_[s] = keys_[s - 1].value == keys_[s].value;
    runLo_.assign(static_cast<size_t>(n) + 1, 0);
    runHi_.assign(static_cast<size_t>(n) + 1, n);
    for (int s = 1; s <= n; ++s)
        runLo_[s] = flat_[s] && flat_[s - 1] ? runLo_[s - 1] : s;
    for (int s = n - 1; s >= 0; --s)
        runHi_[s] = flat_[s] && flat_[s + 1] ? runHi_[s + 1] : s;
    runsValid_ = true;
}

// A run reaching segment 0 or segment n is open-ended toward negative or positive infinity.
// Otherwise it is bounded by the times of the keys at its ends.
Interval Control::RunOf(int segment) const {
    const int n = NumKeys();
    const int lo = runLo_[segment];
    const int hi = runHi_[segment];
    return Interval(lo == 0 ? TIME_NegInfinity : keys_[lo - 1].time,
                    hi == n ? TIME_PosInfinity : keys_[hi].time);
}

double Control::GetValue(TimeValue t, Interval& valid) const {
    if (keys_.empty())
        return constant_;
    // The cache is rebuilt lazily on the first read after any key change.
    if (!runsValid_)
        BuildRuns();

    const int n = NumKeys();
    // Number of keys at or before t.
    const int after = static_cast<int>(
        std::upper_bound(keys_.begin(), keys_.end(), t, KeyTimeLess) - keys_.begin());

    if (after > 0 && keys_[after - 1].time == t) {
        // On key i the value is where the slopes meet: it holds only if both sides are flat.
        const int i = after - 1;
        // Key i joins segments i and i+1; runHi_ already carries through flat neighbours, so
        // RunOf(i) spans both runs.
        valid &= flat_[i] && flat_[i + 1] ? RunOf(i) : Interval(t, t);
        return keys_[i].value;
    }

    const int s = after;  // strictly inside segment s
    valid &= flat_[s] ? RunOf(s) : Interval(t, t);
    // Before the first key and after the last, the value is held at that key's value.
    if (s == 0)
        return keys_.front().value;
    if (s == n)
        return keys_.back().value;
    const Key& a = keys_[s - 1];
    const Key& b = keys_[s];
    // Keys have unique sorted times, so the divisor is never zero. For example, keys (0,10) and
    // (10,20) at t=5 give u=0.5 and the value 15.
    const double u = (static_cast<double>(t) - a.time) / (static_cast<double>(b.time) - a.time);
    return a.value + (b.value - a.value) * u;
}

double Control::GetValue(TimeValue t) const {
    // FOREVER narrows nothing, so only the value matters here.
    Interval ignored = FOREVER;
    return GetValue(t, ignored);
}

Interval Control::Validity(TimeValue t) const {
    Interval valid = FOREVER;
    GetValue(t, valid);
    return valid;
}

void Control::SetValue(TimeValue t, double value) {
    if (keys_.empty()) {
        constant_ = value;
        return;
    }
    SetKey(t, value);
}

void Control::SetKey(TimeValue t, double value) {
    // The search keeps keys sorted and times unique, which the interpolation's divisor depends on.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), t,
                               [](const Key& k, TimeValue time) { return k.time < time; });
    if (it != keys_.end() && it->time == t)
        it->value = value;
    else
        keys_.insert(it, Key{t, value});
    // Any key change invalidates the cached flat runs.
    runsValid_ = false;
}

void Control::DeleteKeys() {
    // constant_ is kept, so GetValue returns it again once the keys are gone.
    keys_.clear();
    runsValid_ = false;
}
