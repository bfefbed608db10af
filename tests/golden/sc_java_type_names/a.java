class Box<T> {
  enum Kind {
    LOW { int f() { return 2; } },
    HIGH(3) { int f() { return 4; } };
    Kind() { }
    Kind(int x) { }
    int f() { return 1; }
  }
  interface Shape<S> extends Comparable<S> {
    default int f() { return 0; }
    int g();
  }
  int f() { return 0; }
  void g() { Runnable r = new Runnable() { public void run() { } }; }
  void h() { Runnable r = new Runnable() { public void run() { } }; }
}
@interface Note {
  String value() default "";
  class In { void h() { } }
}
class Local {
  void f() { class Helper { void run() { } } }
  void g() { class Helper { void run() { } } }
}
