import java.util.*;
import java.util.function.*;

public class Modern {
  sealed interface Shape permits Circle, Square {}
  record Circle(double r) implements Shape {}
  record Square(double s) implements Shape {
    Square {
      if (s < 0) throw new IllegalArgumentException("negative");
    }
  }
  enum Op {
    ADD { int apply(int a, int b) { return a + b; } },
    MUL { int apply(int a, int b) { return a * b; } };
    abstract int apply(int a, int b);
  }
  @FunctionalInterface interface F { int f(int x); }

  static double area(Shape s) {
    if (s instanceof Circle c) return Math.PI * c.r() * c.r();
    else if (s instanceof Square q) return q.s() * q.s();
    return 0;
  }

  static int labeled() {
    int n = 0;
    outer:
    for (int i = 0; i < 5; i++) {
      for (int j = 0; j < 5; j++) {
        if (j == 3) continue outer;
        if (i == 4) break outer;
        n++;
      }
    }
    return n;
  }

  static String text() {
    var t = """
        Hello
          text block { with braces } and "quotes"
        """;
    return t.strip();
  }

  public static void main(String[] args) throws Exception {
    List<Shape> shapes = List.of(new Circle(1), new Square(2));
    double total = 0;
    for (Shape s : shapes) total += area(s);
    F twice = x -> x * 2;
    BiFunction<Integer, Integer, Integer> add = Integer::sum;
    Runnable r = new Runnable() { public void run() { System.out.print(""); } };
    r.run();
    int sw = switch (args.length) { case 0 -> 10; case 1 -> 20; default -> { yield 30; } };
    String name = "b";
    int colon;
    switch (name) { case "a": colon = 1; break; case "b": colon = 2; break; default: colon = 3; }
    try (var sc = new java.io.StringReader("x")) { sc.read(); }
    catch (java.io.IOException e) { throw e; }
    finally { colon++; }
    synchronized (Modern.class) { colon++; }
    int[] arr = {3, 1, 2};
    Arrays.sort(arr);
    System.out.printf(Locale.ROOT, "%.3f %d %d %s %d %d %d %d %s %d%n", total, twice.f(4), add.apply(2, 3), text().lines().count() + "",
        sw, colon, Op.MUL.apply(3, 4), labeled(), Arrays.toString(arr), Op.ADD.apply(1, 1));
  }
}
