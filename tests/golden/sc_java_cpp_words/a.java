class K {
int namespace, struct;
int f() { return namespace; }
int g(int extern) {
  if (extern > 0) return struct;
  return operator(extern);
}
int operator(int delete) { return delete; }
}
