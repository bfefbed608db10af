// Macro calls ahead of class X and struct S must not hide their heads.
EXPORT() class X { int f() { return 1; } };
#define M(t)
M(int)
  __extension__
  M(long)
  struct S
  {
  };
