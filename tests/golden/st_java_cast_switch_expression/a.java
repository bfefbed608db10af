class C {
  Object f(int v) {
    Object o = (Object) switch (v) { case 1 -> "a"; default -> "b"; };
    if ((v > 0)) switch (v) { case 1 -> g(); default -> h(); }
    return (Comparable<?>) (switch (v) { case 2 -> "c"; default -> o; });
  }
}
