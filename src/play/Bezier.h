#pragma once
// The cubic curve a matched tile flies along: start point p0, first handle offset p1 (from p0),
// second handle offset p2 (from p3), end point p3. Coefficients are computed lazily and only
// again when an input has moved (squared distance 1e-10 or more) since the last evaluation.
// All arithmetic is in 32-bit floats, in the grouping below, so results are reproducible.
#include "platform/Math.h"

namespace ts {

class Bezier {
public:
    Vec3 p0, p1, p2, p3;
    float ti = 0;  // carried with the curve; nothing reads it

    Bezier(Vec3 start, Vec3 handle1, Vec3 handle2, Vec3 end) : p0(start), p1(handle1), p2(handle2), p3(end) {}

    // The point at parameter t; t is not clamped, so values past 1 continue the same cubic.
    [[nodiscard]] Vec3 GetPointAtTime(float t);

private:
    void CheckConstant();
    void SetConstant();

    Vec3 b0{}, b1{}, b2{}, b3{};
    float Ax = 0, Ay = 0, Az = 0;
    float Bx = 0, By = 0, Bz = 0;
    float Cx = 0, Cy = 0, Cz = 0;
};

}  // namespace ts
