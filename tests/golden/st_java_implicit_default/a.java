class S {
  int f(int v) {
    switch (v) {
      case 1: v++;
    }
    switch (v) {
      case 2:
        return 2;
    }
    switch (v) {
    }
    return v;
  }
}
