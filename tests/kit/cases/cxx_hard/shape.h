// A header included by two translation units: one set of counters.
#ifndef SHAPE_H
#define SHAPE_H

inline int clamp(int v, int lo, int hi)
{
    if (v < lo) /*@clamp_lo*/
        return lo; /*@r_lo*/
    if (v > hi) /*@clamp_hi*/
        return hi; /*@r_hi*/
    return v; /*@r_v*/
}

template <typename T>
T biggest(const T *items, int n)
{
    T best = items[0];
    for (int i = 1; i < n; i++) /*@big_loop*/
        if (best < items[i]) /*@big_if*/
            best = items[i];
    return best; /*@r_big*/
}

struct Flag {
    bool on;
    explicit operator bool() const
    {
        return on; /*@r_flag*/
    }
};

constexpr int square(int x)
{
    return x * x; /*@r_square*/
}

int helper(int v);

#endif
