// A default placed after l would jump past its initialization, which C++ forbids.
int f(int v) {
  switch (v) {
  case 1:
    return 7;
  case 3:
    std::string l = "abc";
    return l.size();
  }
  switch (v) { case 5: int z; z = v; break; }
  return 0;
}
