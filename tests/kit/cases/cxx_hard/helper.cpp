/*
 * Calls the shared header's functions from a second translation unit.
 */
#include "shape.h"

int helper(int v)
{
    double d[3] = {1.5, v * 1.0, 0.5};
    return clamp(static_cast<int>(biggest(d, 3)), 0, 100) + square(v); /*@r_helper*/
}
