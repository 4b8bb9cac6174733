#pragma once
// Plane geometry for looking at existing content: PDF matrices (row vectors,
// p' = p x M) and whether something drawn may touch a rectangle of the page.

#include <array>
#include <optional>

namespace rz::engine {

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// First `m`, then `n`.
Matrix multiply(const Matrix& m, const Matrix& n);
std::optional<Matrix> invert(const Matrix& m);

struct Point {
  double x = 0, y = 0;
};
Point apply(const Matrix& m, Point p);

// An axis-aligned rectangle by its corners (x0 <= x1, y0 <= y1).
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The rectangle [x0, x1] x [y0, y1] of a local space carried into the plane by `m`.
std::array<Point, 4> transform_rect(const Matrix& m, const Rect& local);

// Whether the convex quadrilateral and the rectangle overlap by more than
// `slack` along every separating direction (slack 0: touching counts).
bool quad_meets_rect(const std::array<Point, 4>& quad, const Rect& rect, double slack = 0);

}  // namespace rz::engine
