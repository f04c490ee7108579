#pragma once
// The two-gamma haemodynamic response: a gamma density for the positive response
// minus a smaller one for the undershoot, sampled every dt from time 0 and
// scaled so that its largest magnitude is 1.
//
// p[0] time to peak, p[1] time to undershoot peak, p[2] and p[3] their
// dispersions, p[4] response-to-undershoot ratio, p[5] onset, p[6] window
// length, all in the units of dt.
//
//   const float p[7] = {6, 16, 1, 1, 6, 0, 32};
//   std::vector<double> hrf(static_cast<std::size_t>(p[6] / 2.0f) + 1);
//   nr::twogammaHRF(2.0f, p, 16, hrf.data());

namespace nr {

// Fills out[0 .. trunc(p[6] / dt)] (the division in float). Returns 1, or 0
// (after a log line) when the work buffers cannot be had or the grid is not finite.
int twogammaHRF(float dt, const float p[], int nover, double out[]);
// out[i] = gamma density with shape a and rate b at x[i] (0 for x[i] <= 0). Returns 1.
int gammapdf(int n, const double x[], double a, double b, double out[]);

}  // namespace nr
