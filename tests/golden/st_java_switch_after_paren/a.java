class K {
  Object f(int k, Object a) {
    Object o = (Object) switch (k) { case 1 -> a; default -> "b"; };
    if (k > 0) switch (k) { case 1 -> g(); default -> h(); }
    while (k < 0) switch (k) { case 1: k = 2; break; default: k = 0; }
    return (Comparable<?>) switch (k) {
    case 2:
      yield (int) switch (k) { case 3 -> 3L; default -> 4L; };
    default:
      yield o;
    };
  }
}
