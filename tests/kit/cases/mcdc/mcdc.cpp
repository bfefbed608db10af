// A template, a constexpr function (also evaluated by the compiler), a
// lambda whose decision is evaluated in a condition of another, and four
// threads evaluating one decision at once.
#include <cstdio>
#include <thread>
#include <vector>

template <typename T> bool between(T x, T lo, T hi) {
  if (x >= lo && x <= hi) /*@tmpl*/
    return true;
  return false;
}

constexpr int inside(int x) {
  if (x > 0 && x < 100) /*@cexpr*/
    return 1;
  return 0;
}
static_assert(inside(5) == 1 && inside(-5) == 0, "evaluated by the compiler");

static int hits[4];

static void work(int id) {
  for (int i = 0; i < 1000; i++)
    if ((i % 2 == 0 && id % 2 == 0) || i % 5 == 0) /*@thr*/
      hits[id]++;
}

int main(int argc, char **) {
  int n = 0;
  n += between(3, 1, 5) + between(0.5, 1.0, 2.0) + between(9L, 1L, 5L);
  n += inside(argc) + inside(argc + 200);
  auto big = [](int v) {
    if (v > 2 || v < -2) /*@lam*/
      return true;
    return false;
  };
  if (big(argc + 2) && big(-argc)) /*@uselam*/
    n++;
  std::vector<std::thread> threads;
  for (int id = 0; id < 4; id++)
    threads.emplace_back(work, id);
  for (auto &t : threads)
    t.join();
  std::printf("%d %d %d %d %d\n", n, hits[0], hits[1], hits[2], hits[3]);
  return 0;
}
