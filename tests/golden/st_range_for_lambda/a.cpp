// Places a lambda, with its own return, inside a range loop's head.
int f(std::vector<int> v) {
  int s = 0;
  for (int x : pick(v, [](int y) { return y > 0; })) s += x;
  return s;
}
