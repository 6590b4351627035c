/*
 * Evaluates a cubic by its polynomial coefficients, which GetPointAtTime has CheckConstant refresh
 * first whenever a control value has moved.
 */
#include "play/Bezier.h"

namespace ts {

void Bezier::CheckConstant() {
    if (Vec3::Same(p0, b0) && Vec3::Same(p1, b1) && Vec3::Same(p2, b2) && Vec3::Same(p3, b3)) return;
    SetConstant();
    b0 = p0;
    b1 = p1;
    b2 = p2;
    b3 = p3;
}

void Bezier::SetConstant() {
    // For x with p0=0, p1=1, p2=-1, p3=4 this gives Cx=3, Bx=3, Ax=-2, so t=1 lands on -2+3+3=4,
    // the end point.
    Cx = 3.f * ((p0.x + p1.x) - p0.x);
    Bx = 3.f * ((p3.x + p2.x) - (p0.x + p1.x)) - Cx;
    Ax = ((p3.x - p0.x) - Cx) - Bx;

    Cy = 3.f * ((p0.y + p1.y) - p0.y);
    By = 3.f * ((p3.y + p2.y) - (p0.y + p1.y)) - Cy;
    Ay = ((p3.y - p0.y) - Cy) - By;

    Cz = 3.f * ((p0.z + p1.z) - p0.z);
    Bz = 3.f * ((p3.z + p2.z) - (p0.z + p1.z)) - Cz;
    Az = ((p3.z - p0.z) - Cz) - Bz;
}

Vec3 Bezier::GetPointAtTime(float t) {
    CheckConstant();
    float t2 = t * t;
    float t3 = t2 * t;
    return {p0.x + ((Ax * t3 + Bx * t2) + Cx * t), p0.y + ((Ay * t3 + By * t2) + Cy * t),
            p0.z + ((Az * t3 + Bz * t2) + Cz * t)};
}

}  // namespace ts
