/*
 * Carries rectangles through PDF matrices and tests the resulting quadrilaterals against upright
 * rectangles. The test projects both shapes on the rectangle's two axes and on the normals of two
 * quadrilateral edges; one axis with too little overlap proves them apart.
 */
#include "pdf_engine/core/content_geometry.h"

#include <algorithm>
#include <cmath>

namespace rz::engine {

Matrix multiply(const Matrix& m, const Matrix& n) {
  // The third column is always 0 0 1 and is not stored. Scaling by 2, then moving by 10, sends x =
  // 3 to 16.
  return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

std::optional<Matrix> invert(const Matrix& m) {
  const double det = m.a * m.d - m.b * m.c;
  // A matrix that flattens the plane to a line or point has no inverse.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  Matrix r;
  r.a = m.d / det;
  r.b = -m.b / det;
  r.c = -m.c / det;
  r.d = m.a / det;
  r.e = -(m.e * r.a + m.f * r.c);
  r.f = -(m.e * r.b + m.f * r.d);
  return r;
}

Point apply(const Matrix& m, Point p) {
  return {p.x * m.a + p.y * m.c + m.e, p.x * m.b + p.y * m.d + m.f};
}

std::array<Point, 4> transform_rect(const Matrix& m, const Rect& r) {
  // Corners go round the outline, so neighbours in the array share an edge.
  return {apply(m, {r.x0, r.y0}), apply(m, {r.x1, r.y0}), apply(m, {r.x1, r.y1}), apply(m, {r.x0, r.y1})};
}

namespace {

// Projections of both shapes on the axis (dx, dy) overlap by more than slack.
bool overlap_on(const std::array<Point, 4>& quad, const std::array<Point, 4>& box, double dx, double dy,
                double slack) {
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return true;  // no direction to separate along
  dx /= length, dy /= length;
  double q0 = INFINITY, q1 = -INFINITY, b0 = INFINITY, b1 = -INFINITY;
  for (const Point& p : quad) {
    const double v = p.x * dx + p.y * dy;
    q0 = std::min(q0, v), q1 = std::max(q1, v);
  }
  for (const Point& p : box) {
    const double v = p.x * dx + p.y * dy;
    b0 = std::min(b0, v), b1 = std::max(b1, v);
  }
  // Ranges 0 to 10 and 10 to 20 overlap by 0, which passes with slack 0 but not 0.5.
  return std::min(q1, b1) - std::max(q0, b0) >= slack;
}

}  // namespace

bool quad_meets_rect(const std::array<Point, 4>& quad, const Rect& rect, double slack) {
  for (const Point& p : quad) {
    // Anything not finite cannot be placed: treat it as touching everything,
    // since erring towards removal is the safe side.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
  }
  const std::array<Point, 4> box = {Point{rect.x0, rect.y0}, Point{rect.x1, rect.y0}, Point{rect.x1, rect.y1},
                                    Point{rect.x0, rect.y1}};
  if (!overlap_on(quad, box, 1, 0, slack) || !overlap_on(quad, box, 0, 1, slack)) return false;
  // Two adjacent edges suffice for a parallelogram, the shape transform_rect gives, because
  // opposite sides share a normal.
  for (int i = 0; i < 2; ++i) {
    const Point& p = quad[i];
    const Point& q = quad[i + 1];
    // The edge's normal.
    if (!overlap_on(quad, box, -(q.y - p.y), q.x - p.x, slack)) return false;
  }
  return true;
}

}  // namespace rz::engine
