#include "axisscale.h"

#include <cmath>

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. NaN and infinities give 0.
long long AxisScale::nearest(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double down = std::floor(x);
    const double frac = x - down;
    long long n = static_cast<long long>(down);
    if (frac > 0.5 || (frac == 0.5 && (n % 2 != 0)))
        ++n;
    return n;
}

AxisRanges AxisScale::ScaleAxes(const TAuftragskopf& h)
{
    AxisRanges r;
    // For example, I_RM_MAX 1234 gives 12.34, then 12, then 1300.
    r.currentMax = double((nearest(h.I_RM_MAX / 100) + 1) * 100);
    r.temperatureMax = double((nearest(h.T_C / 10) + 2) * 10);
    // For example, U_S 2600 gives 3, then 4000 + 100 = 4100.
    r.voltageMax = double((nearest(h.U_S / 1000) + 1) * 1000 + 100);
    return r;
}

AxisRanges AxisScale::allCurves(const TAuftragskopf& h)
{
    AxisRanges r = ScaleAxes(h);
    const long long n = nearest(h.I_RM_MAX / 100);
    r.currentMin = double(-n);
    r.currentMax = double((n + 1) * 100);
    return r;
}
