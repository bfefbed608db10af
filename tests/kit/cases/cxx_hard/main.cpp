/*
 * Reads integers from standard input, adds up those that parse accepts and scores the rejected
 * ones in bad. The total then passes through further decision forms before it is printed with the
 * result of helper.
 */
#include <iostream>
#include <stdexcept>
#include "shape.h"

static_assert(square(3) == 9, "square still evaluates at compile time");
#if __cplusplus >= 202002L
consteval int cube(int x)
{
    return x * x * x;
}
static_assert(cube(2) == 8, "cube evaluates at compile time");
#endif

static int parse(int v)
{
    if (v < 0) /*@neg*/
        throw std::invalid_argument("negative");
    if (v > 1000) /*@huge*/
        throw std::out_of_range("huge");
    return v; /*@r_parse*/
}

int main()
{
    int x, total = 0, bad = 0, n = 0;
    int seen[4] = {0, 0, 0, 0};
    while (std::cin >> x) { /*@read*/
        try {
            total += parse(x);
            if (n < 4) /*@keep*/
                seen[n++] = x;
        } catch (const std::invalid_argument &) { /*@c_inv*/
            bad++;
        } catch (const std::exception &e) { /*@c_exc*/
            // Takes out_of_range; this base-class handler must come second, or it would catch
            // invalid_argument too.
            bad += 10;
        }
    }
    auto twice = [](int v) {
        return 2 * v; /*@r_twice*/
    };
    Flag f{total > 5};
    if (f) /*@flag*/
        total = twice(total);
    // With n at 0, biggest still reads items[0], which is the initial zero of seen.
    if (int m = biggest(seen, n); m > 3) /*@init*/
        total += m;
    // The pointer is null when no value was accepted, so nothing is added then.
    if (const int *p = n ? &seen[0] : nullptr) /*@decl*/
        total += *p;
    for (int v : seen) /*@range*/
        total += clamp(v, 0, 5);
    switch (total % 4) {
    case 0: /*@m0*/
        total++;
        break;
    case 1: /*@m1*/
    case 2:
        switch (bad) {
        case 0: /*@nested*/
            break;
        default: /*@nested_d*/
            total--;
        }
        break;
    }
    std::cout << total << " " << helper(bad) << " " << bad << "\n";
    return 0; /*@r_main*/
}
