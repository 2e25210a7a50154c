#pragma once
// Which of the fifty series of the all-curves chart are active, from its two check lists.
#include <array>

struct CurveChoice {
    std::array<bool, 20> devices{}; // " 1A" ... "10A", " 1B" ... "10B" ticked
    bool drm = false;               // "i D"
    bool rrm = false;               // "i R"
    bool temperature = false;       // "Temp"
    bool sideB = false;             // more than one element per position
};

class CurveSelection
{
public:
    // Series 5 * (p - 1) + k: k = 0 I_DRM A, 1 I_RRM A, 2 I_DRM B, 3 I_RRM B, 4 temperature.
    static std::array<bool, 50> ApplyCurveSelection(const CurveChoice& choice);
};
