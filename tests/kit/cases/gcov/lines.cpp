// Paths that join and leave in C++: a lambda, a range for left by a break,
// a handler, a label reached by goto, a switch group in a block, a do loop.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

static int parse(int v) {
    if (v > 100)
        throw std::out_of_range("big");
    return v;
}

static int work(std::vector<int> &xs) {
    std::sort(xs.begin(), xs.end(), [](int a, int b) {
        return a > b;
    });
    int total = 0;
    for (int x : xs) {
        if (x == 7)
            break;
        try {
            total += parse(x);
        } catch (const std::exception &) {
            total -= 1;
        }
    }
    int tries = 0;
again:
    tries++;
    if (tries < 3)
        goto again;
    switch (total % 3) {
    case 0:
        total += 10;
        break;
    case 1: {
        std::string s = "x";
        total += (int)s.size();
        break;
    }
    }
    do {
        total--;
    } while (total > 50);
    return total + tries;
}

int main() {
    std::vector<int> a{1, 200, 5, 9, 3};
    std::vector<int> b{7, 2};
    printf("%d %d\n", work(a), work(b));
    return 0;
}
