#pragma once

// Sine and cosine from additions, multiplications and divisions only. The C
// library's sin and cos may differ in the last bit between library versions,
// and a last bit can tip a rounded count; these give the same bits wherever
// doubles are IEEE and contraction is off (the build's -ffp-contract=off).

#include <cmath>

namespace qelta::genlog {

inline constexpr double Pi = 3.14159265358979323846;

inline double Sine(double x) {
  // Reduce to [-pi, pi], then to [-pi/2, pi/2] by sin(pi - r) = sin(r).
  double r = x - 2.0 * Pi * std::floor(x / (2.0 * Pi) + 0.5);
  if (r > Pi / 2) r = Pi - r;
  if (r < -Pi / 2) r = -Pi - r;
  // Taylor series to r^15: error below 1e-11 on [-pi/2, pi/2].
  const double r2 = r * r;
  double sum = 1.0;
  for (int k = 15; k >= 3; k -= 2) sum = 1.0 - sum * r2 / (k * (k - 1));
  return r * sum;
}

inline double Cosine(double x) { return Sine(x + Pi / 2); }

}  // namespace qelta::genlog
