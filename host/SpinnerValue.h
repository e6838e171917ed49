// The host spinner's value rules, the same in every backend: a value is kept within the limits
// (a value that is not a number leaves the old one), whole once the spinner is linked to an
// edit as whole numbers, and shown in that edit as "12", or "2.5" with at most three decimals.
#pragma once

#include <string>

#include "ParamBlockDesc.h"

struct SpinnerRange {
    float min = -999999.0f;
    float max = 999999.0f;
    EditSpinnerType type{};  // EDITTYPE_NONE until linked
};

// What the spinner holds after being set to `value` while it held `current`.
float LimitSpinnerValue(const SpinnerRange& range, float current, float value);
// The linked edit's text for a value.
std::wstring SpinnerText(EditSpinnerType type, float value);
