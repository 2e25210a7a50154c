/*
 * Turns the ticked devices and curve kinds into the all-curves chart's fifty series flags. Side B
 * devices count only when sideB is set.
 */
#include "curveselection.h"

#include <cstddef>

std::array<bool, 50> CurveSelection::ApplyCurveSelection(const CurveChoice& c)
{
    std::array<bool, 50> active{};
    for (int p = 0; p < 10; ++p) {
        const bool a = c.devices[size_t(p)];
        const bool b = c.devices[size_t(p + 10)] && c.sideB;
        bool* s = &active[size_t(5 * p)];
        s[0] = a && c.drm;
        s[1] = a && c.rrm;
        s[2] = b && c.drm;
        s[3] = b && c.rrm;
        s[4] = (a || b) && c.temperature;
    }
    return active;
}
