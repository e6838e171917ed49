// The host spinner's value rules.
#include "SpinnerValue.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/xchar.h>

float LimitSpinnerValue(const SpinnerRange& range, float current, float value) {
    if (!std::isfinite(value))
        value = current;
    value = std::clamp(value, range.min, range.max);
    return range.type == EDITTYPE_INT ? std::round(value) : value;
}

std::wstring SpinnerText(EditSpinnerType type, float value) {
    if (type == EDITTYPE_INT)
        return fmt::format(L"{}", static_cast<long long>(std::lround(value)));
    // Decimals as the spinner's edit shows them: at most three, trailing zeros dropped but one.
    std::wstring text = fmt::format(L"{:.3f}", value);
    while (text.size() > 1 && text.back() == L'0' && text[text.size() - 2] != L'.')
        text.pop_back();
    return text;
}
