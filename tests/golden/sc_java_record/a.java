record Point(int x, int y) {
Point {
if (x < 0) x = 0;
}
int sum() { return x + y; }
}
class Outer {
record Box<T extends Comparable<T>>(T v) implements Comparable<Box<T>> {
public int compareTo(Box<T> o) { return v.compareTo(o.v); }
}
int f() {
record Local(int a) {}
return new Local(1).a();
}
}
