/*
 * Gathers C++ constructs up to C++20 in small definitions, many on one line, and prints their
 * results from main. Decisions stand in a lambda, in templates and in heads with initializers.
 */
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <concepts>
namespace a::b { inline int twice(int x) { return 2 * x; } }
inline namespace v1 { int three() { return 3; } }
extern "C" { static int cfun(int x) { if (x > 1) return x; return 0; } }
enum class Color : int { Red, Green = 5, Blue };
struct Point { int x, y; };
using Map = std::map<std::string, int>;
static_assert(sizeof(int) >= 2, "int too small");
auto lambda = [](int x) { if (x) return 1; return 2; };
[[nodiscard]] int attr(int x) noexcept { return x + 1; }
auto trailing(int x) -> int { return x * 3; }
// The parentheses make the return type int&, bound to the caller's variable; a plain x would give
// int.
decltype(auto) deduced(int& x) { return (x); }
template <typename T> T tmax(T a, T b) { return a > b ? a : b; }
// This specialization serves tmax(4, 9) in place of the general template.
template <> int tmax<int>(int a, int b) { return a >= b ? a : b; }
constexpr long operator""_k(unsigned long long v) { return static_cast<long>(v) * 1000; }
template <std::integral T> T half(T v) { return v / 2; }
template <typename T> requires std::integral<T> T quarter(T v) { return v / 4; }
struct Base { virtual ~Base() = default; virtual int get() const = 0; };
struct Derived final : Base {
  int v;
  explicit Derived(int v) : v(v) {}
  int get() const override { return v; }
  Derived(const Derived&) = delete;
  auto operator<=>(const Derived& o) const = default;
};
// With a 4-byte int the result is 14: the map gives 3, r adds 7 and the constexpr branch 1; 11 % 3
// is 2, so the switch takes default, and pt adds 3.
int structured() {
  std::map<std::string, int> m{{"a", 1}, {"b", 2}};
  int sum = 0;
  for (const auto& [k, v] : m) sum += v;
  auto [p, q] = std::tuple<int, int>{3, 4};
  if (auto r = p + q; r > 5) sum += r;
  if constexpr (sizeof(int) == 4) sum += 1;
  switch (int s = sum % 3; s) { case 0: sum++; break; default: break; }
  Point pt{.x = 1, .y = 2};
  return sum + pt.x + pt.y;
}
int main() {
  int x = 5;
  std::vector<int> v{1, 2, 3};
  int total = 0;
  for (int e : v) total += e;
  Derived d(7);
  std::printf("%d %d %d %d %d %d %d %ld %d %d %d %d\n", a::b::twice(2), three(), cfun(4), static_cast<int>(Color::Blue),
              lambda(0), attr(1), trailing(2), 3_k, tmax(4, 9), half(10), quarter(12), structured() + total + d.get() + deduced(x));
  return 0;
}
