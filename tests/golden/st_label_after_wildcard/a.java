class L {
  void f(java.util.List<?> rows) {
    java.util.Map<String, ?> m = null;
    members:
    for (Object r : rows) {
      continue members;
    }
  }
}
