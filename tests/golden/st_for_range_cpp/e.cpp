// Mixes range-based loops, a classic loop and a conditional operator's colon.
void f(std::vector<int>& v)
{
  for (auto& x : v) g(x);
  for (int i = 0; i < n; i++) { g(i); }
  for (std::size_t i : ids) h(i);
  for (f(a ? b : c)) k();
}
