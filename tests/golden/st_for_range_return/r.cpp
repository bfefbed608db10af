// Returns from an unbraced range loop and again after it.
int f(std::vector<int>& v)
{
  for (int x : v) return x;
  return 0;
}
