
// Reaching the end here yields a plain copy and [FiE], without error text.
[FB]
int x;
std::vector<TRACE(a,
  b)

[FiE]
