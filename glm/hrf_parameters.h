#pragma once

// Two-gamma haemodynamic response parameters, read as one array.

#include <array>

struct HRFParameters {
    // 0 time to response peak (s), 1 time to undershoot peak (s),
    // 2 response dispersion, 3 undershoot dispersion,
    // 4 response-to-undershoot ratio, 5 onset (s), 6 response length (s).
    std::array<float, 7> HRFValues{6.0f, 16.0f, 1.0f, 1.0f, 6.0f, 0.0f, 32.0f};
};
